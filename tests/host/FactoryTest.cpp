// The module's factory read through the VST3 interfaces themselves, as a
// host's scanner reads it.
#include "PluginHost.h"

// Pulls in the VST3 SDK interface declarations only, so the test calls the module through the raw
// interfaces rather than through the framework's hosting.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

using namespace Steinberg;

namespace
{
// The module's entry points: Windows hosts call InitDll after loading the
// DLL, Linux hosts ModuleEntry with the library's handle.
struct LoadedModule
{
    LoadedModule()
    {
        // On any failure here or below, factory stays null, which the tests assert on.
        if (! library.open (vesktest::moduleFile().getFullPathName()))
            return;
#if JUCE_WINDOWS
        auto entry = (bool (PLUGIN_API*) ()) library.getFunction ("InitDll");
        exitFn = (bool (PLUGIN_API*) ()) library.getFunction ("ExitDll");
        const auto entered = entry != nullptr && entry();
#else
        auto entry = (bool (*) (void*)) library.getFunction ("ModuleEntry");
        exitFn = (bool (*)()) library.getFunction ("ModuleExit");
        const auto entered = entry != nullptr && entry (library.getNativeHandle());
#endif
        auto getFactory = (IPluginFactory * (PLUGIN_API*) ()) library.getFunction ("GetPluginFactory");
        // Once the module has been entered, exitFn is still kept, so the destructor balances the
        // entry even when no factory was obtained.
        if (! entered || exitFn == nullptr || getFactory == nullptr)
            return;
        factory = getFactory();
    }

    ~LoadedModule()
    {
        // Order matters: the factory is released and the module exited before the library is
        // unloaded, since both run code inside it.
        if (factory != nullptr)
            factory->release();
        if (exitFn != nullptr)
            exitFn();
        library.close();
    }

    juce::DynamicLibrary library;
    bool (PLUGIN_API* exitFn)() = nullptr;
    IPluginFactory* factory = nullptr;
};

// An instance of the class with the printed class ID, or null.
template <typename Interface>
Interface* create (IPluginFactory& factory, const char* printedId)
{
    FUID fuid;
    TUID id;
    // fromString needs the 32 hex digits form; anything else gives null rather than a garbage ID.
    if (! fuid.fromString (printedId))
        return nullptr;
    fuid.toTUID (id);
    Interface* instance = nullptr;
    // The returned instance carries a reference that the caller must release.
    return factory.createInstance (id, Interface::iid, (void**) &instance) == kResultOk ? instance : nullptr;
}

std::string cidString (const TUID cid)
{
    // 32 hex digits and the terminator.
    char text[33];
    FUID::fromTUID (cid).toString (text);
    return text;
}
} // namespace

TEST (Factory, ExportsAndFactoryInfo)
{
    LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vesktest::moduleFile().getFullPathName() << ": not loaded, or an entry point is missing";

    PFactoryInfo info;
    ASSERT_EQ (module.factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Brindlecourt");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, 16);
    EXPECT_EQ (module.factory->countClasses(), 2);
}

TEST (Factory, TwoClassesWithTheirIdentifiers)
{
    LoadedModule module;
    ASSERT_NE (module.factory, nullptr);
    // Queries the factory for IPluginFactory2; the check fails when the module only offers the
    // basic interface.
    FUnknownPtr<IPluginFactory2> factory2 (module.factory);
    ASSERT_TRUE (factory2);

    struct Expected { const char* cid; const char* category; };
    const Expected expected[] = { { "ABCDEF019182FAEB4B76726E564B3031", "Audio Module Class" },
                                  { "ABCDEF011234ABCD4B76726E564B3031", "Component Controller Class" } };
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        PClassInfo2 info;
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);
        EXPECT_EQ (cidString (info.cid), expected[i].cid);
        // 0x7FFFFFFF is the SDK's kManyInstances cardinality.
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_STREQ (info.name, "Vesk");
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_STREQ (info.subCategories, "Fx");
        EXPECT_STREQ (info.vendor, "Brindlecourt");
        EXPECT_STREQ (info.version, "1.0.1");
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.2");
    }
}

TEST (Factory, ComponentAndControllerAsAHostConnectsThem)
{
    LoadedModule module;
    ASSERT_NE (module.factory, nullptr);

    auto* component = create<Vst::IComponent> (*module.factory, "ABCDEF019182FAEB4B76726E564B3031");
    ASSERT_NE (component, nullptr);
    // Initialised without a host context, as a bare scanner would.
    ASSERT_EQ (component->initialize (nullptr), kResultOk);
    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kInput), 0);
    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kOutput), 0);
    EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kOutput), 1);

    FUnknownPtr<Vst::IUnitInfo> units (component);
    ASSERT_TRUE (units);
    ASSERT_EQ (units->getUnitCount(), 1);
    Vst::UnitInfo unit;
    ASSERT_EQ (units->getUnitInfo (0, unit), kResultOk);
    // Unit and list names are UTF-16 String128 buffers, read here as null-terminated UTF-16.
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) unit.name)), "Root Unit");
    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list;
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) list.name)), "Factory Presets");
    EXPECT_EQ (list.programCount, 1);

    // The controller, connected to its component, lists fourteen parameters.
    auto* controller = create<Vst::IEditController> (*module.factory, "ABCDEF011234ABCD4B76726E564B3031");
    ASSERT_NE (controller, nullptr);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);
    FUnknownPtr<Vst::IConnectionPoint> componentPoint (component), controllerPoint (controller);
    ASSERT_TRUE (componentPoint && controllerPoint);
    // Connected in both directions, as hosts do, before the controller is asked for its
    // parameters.
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    // Fourteen parameters: the thirteen with their VST3 IDs, then the bypass.
    const Vst::ParamID ids[] = { 1437009211, 126473258, 30223411, 1365137857, 109641799, 341281865, 103161261,
                                 103161262, 3023545, 95027439, 108124, 108285963, 2023944164, 1652125811 };
    ASSERT_EQ (controller->getParameterCount(), 14);
    for (int i = 0; i < 14; ++i)
    {
        Vst::ParameterInfo p;
        ASSERT_EQ (controller->getParameterInfo (i, p), kResultOk);
        EXPECT_EQ (p.id, ids[i]) << i;
        // Only the last parameter may carry the bypass flag, and none the program-change flag.
        EXPECT_EQ ((p.flags & Vst::ParameterInfo::kIsBypass) != 0, i == 13) << i;
        EXPECT_EQ ((p.flags & Vst::ParameterInfo::kIsProgramChange) != 0, false) << i;
    }

    // Teardown runs in reverse: disconnect both sides, then terminate and release the controller
    // before the component.
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    controller->terminate();
    controller->release();
    component->terminate();
    component->release();
}
