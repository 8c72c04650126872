// Stands in for the framework's PNG codec in the Windows build: there is no
// libpng for MinGW here, and the plug-in reads and writes no images. PNG data
// is not recognised; writing one fails.
namespace juce
{
PNGImageFormat::PNGImageFormat() {}
PNGImageFormat::~PNGImageFormat() {}

String PNGImageFormat::getFormatName() { return "PNG"; }
bool PNGImageFormat::usesFileExtension (const File& f) { return f.hasFileExtension ("png"); }
bool PNGImageFormat::canUnderstand (InputStream&) { return false; }
Image PNGImageFormat::decodeImage (InputStream&) { return {}; }
bool PNGImageFormat::writeImageToStream (const Image&, OutputStream&) { return false; }
} // namespace juce
