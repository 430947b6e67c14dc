// caldrine-artgen: the editor's images, the About logo and a preview of the editor.
//
//   caldrine-artgen OUTDIR [--test-mode]   every image file of the editor into OUTDIR
//   caldrine-artgen --logo FILE            the 254 x 114 logo
//   caldrine-artgen --preview FILE         the whole editor as it looks with its controls
#include "ArtGen.h"

#include <cstdio>

namespace
{
int usage()
{
    std::fprintf(stderr, "usage: caldrine-artgen OUTDIR [--test-mode] | --logo FILE | --preview FILE\n");
    return 2;
}

juce::File argumentFile(const char* arg)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(arg));
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && (juce::String(argv[1]) == "--logo" || juce::String(argv[1]) == "--preview"))
    {
        const bool logo = juce::String(argv[1]) == "--logo";
        const auto file = argumentFile(argv[2]);
        file.getParentDirectory().createDirectory();
        return artgen::writePng(logo ? artgen::drawLogo() : artgen::drawPreview(), file) ? 0 : 1;
    }
    if (argc < 2 || argc > 3 || juce::String(argv[1]).startsWith("--"))
        return usage();
    bool testMode = false;
    if (argc == 3)
    {
        if (juce::String(argv[2]) != "--test-mode")
        {
            std::fprintf(stderr, "unknown option %s\n", argv[2]);
            return usage();
        }
        testMode = true;
    }
    return artgen::writeArtFiles(argumentFile(argv[1]), testMode) ? 0 : 1;
}
