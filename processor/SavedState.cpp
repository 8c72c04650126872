#include "processor/VeskAudioProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
const juce::Identifier stateTag { "veskParams" };
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!" little-endian, the framework's binary XML magic
constexpr int maxElementDepth = 64;

// The framework's XML parser recurses once per nested element, and loops
// for ever on some malformed processing instructions. A state is a single
// element after the XML declaration, so refuse texts nested deeply enough to
// exhaust a stack, and any "<?" or "<!" construct past the declaration.
bool isPlainElementText (const char* text, size_t length)
{
    int depth = 0;
    for (size_t i = 0; i + 1 < length; ++i)
    {
        if (text[i] == '<' && (text[i + 1] == '?' || text[i + 1] == '!') && i != 0)
            return false;

        if (text[i] == '<' && text[i + 1] != '/' && text[i + 1] != '!' && text[i + 1] != '?')
        {
            if (++depth > maxElementDepth)
                return false;
        }
        else if ((text[i] == '<' && text[i + 1] == '/') || (text[i] == '/' && text[i + 1] == '>'))
        {
            depth = juce::jmax (0, depth - 1);
        }
    }
    return true;
}

// The framework's number reading overflows an int on exponents of ten or more
// digits. Any exponent beyond five significant digits already gives infinity
// or zero, so such a run is shortened to 99999 before the text is read.
double readNumber (juce::String text)
{
    for (int i = 1; i < text.length(); ++i)
    {
        const auto previous = text[i - 1];
        if (previous != 'e' && previous != 'E' && ! ((previous == '+' || previous == '-') && i >= 2
                                                      && (text[i - 2] == 'e' || text[i - 2] == 'E')))
            continue;
        int start = i, end = i;
        while (end < text.length() && juce::CharacterFunctions::isDigit (text[end]))
            ++end;
        while (start < end && text[start] == '0')
            ++start;
        if (end - start > 5)
            text = text.replaceSection (i, end - i, "99999");
    }
    return text.getDoubleValue();
}

// The block's XML text, or nothing when the block fails the framework's
// binary-XML checks. The text is copied with zero padding so that no reading
// of it can run past the host's data.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declaredLength <= 0)
        return {};

    auto length = (size_t) juce::jmin (sizeInBytes - 8, declaredLength);
    if (const auto* end = static_cast<const char*> (std::memchr (bytes + 8, 0, length)))
        length = (size_t) (end - (bytes + 8));

    juce::HeapBlock<char> text (length + 4, true);
    std::memcpy (text.get(), bytes + 8, length);
    // The framework's parser walks its text assuming valid UTF-8 and can step
    // past the end of a string that is not; such a text does not parse.
    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (text.get(), (int) length)
        || ! isPlainElementText (text.get(), length))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text.get(), (int) length));
}
} // namespace

void VeskAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state (stateTag);
    for (const auto& record : info)
        state.setAttribute (record.key, (double) record.parameter->getValue());
    copyXmlToBinary (state, destData);
}

void VeskAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = parseStateBlock (data, sizeInBytes);
    if (state == nullptr || ! state->hasTagName (stateTag))
        return;

    // A missing attribute reads as 0: the bottom of its parameter's range. So
    // does a "nan" text, which the framework's number reading lets through and
    // which no parameter can hold.
    for (const auto& record : info)
    {
        const auto value = readNumber (state->getStringAttribute (record.key));
        record.parameter->setValue (std::isnan (value) ? 0.0f : (float) value);
    }
}
