// The one translation unit that compiles stb_truetype's implementation, for the fonts and the
// vector icons (which use its anti-aliased polygon rasteriser).
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
