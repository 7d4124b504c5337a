// Build-time tool: turns PC/screen fonts (PSF1, 8 x 16, with a Unicode table)
// into the VGA's 256-glyph text font in code page 437 order. Each character
// is looked up by its Unicode code point in the given fonts in order; a few
// characters have a second code point that draws the same symbol.
//
//   vga_font_table OUTPUT.cpp FONT.psf.gz [FONT.psf.gz ...]
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Code page 437 as drawn by a VGA: the control codes show symbols.
constexpr uint16_t kCodePage437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Second choices: the same symbol under another code point.
const std::map<uint16_t, uint16_t> kAlternatives = {
    {0x25BA, 0x25B6},  // black right-pointing pointer -> triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer -> triangle
    {0x00A0, 0x0020},  // no-break space -> space
};

constexpr int kRows = 16;

struct Font {
  std::vector<uint8_t> glyphs;           // kRows bytes each
  std::map<uint16_t, unsigned> byUnicode;  // code point -> glyph
};

std::vector<uint8_t> ReadGzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> bytes;
  uint8_t buffer[16384];
  int got;
  while ((got = gzread(f, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  gzclose(f);
  if (got < 0) throw std::runtime_error("cannot read " + path);
  return bytes;
}

// PSF1: magic 36 04, mode byte (bit 0: 512 glyphs, bit 1: Unicode table),
// glyph height, glyphs, then per glyph a list of UCS-2 words ended by FFFF.
Font LoadPsf1(const std::string& path) {
  std::vector<uint8_t> d = ReadGzip(path);
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) throw std::runtime_error(path + ": not a PSF1 font");
  unsigned count = (d[2] & 1) ? 512 : 256;
  if (!(d[2] & 2)) throw std::runtime_error(path + ": no Unicode table");
  if (d[3] != kRows) throw std::runtime_error(path + ": glyphs are not 16 rows high");
  size_t tableStart = 4 + size_t(count) * kRows;
  if (d.size() < tableStart) throw std::runtime_error(path + ": truncated");
  Font font;
  font.glyphs.assign(d.begin() + 4, d.begin() + long(tableStart));
  unsigned glyph = 0;
  for (size_t i = tableStart; i + 1 < d.size() && glyph < count; i += 2) {
    uint16_t u = uint16_t(d[i] | (d[i + 1] << 8));
    if (u == 0xFFFF) {
      ++glyph;
    } else if (u != 0xFFFE) {  // FFFE starts sequences; their first code point was taken already
      font.byUnicode.emplace(u, glyph);
    }
  }
  return font;
}

const uint8_t* Find(const std::vector<Font>& fonts, uint16_t u) {
  for (const Font& f : fonts) {
    auto it = f.byUnicode.find(u);
    if (it != f.byUnicode.end()) return &f.glyphs[size_t(it->second) * kRows];
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp FONT.psf.gz...\n", argv[0]);
    return 2;
  }
  try {
    std::vector<Font> fonts;
    for (int i = 2; i < argc; ++i) fonts.push_back(LoadPsf1(argv[i]));
    std::string out =
        "// Generated at build time from the system's console fonts: the VGA text font.\n"
        "#include \"machine/vga/text_font.h\"\n\n"
        "namespace machine {\n\nconst uint8_t kTextFont[256][16] = {\n";
    std::string missing;
    for (int ch = 0; ch < 256; ++ch) {
      static const uint8_t kBlank[kRows] = {};
      const uint8_t* glyph = ch == 0 ? kBlank : Find(fonts, kCodePage437[ch]);
      auto alt = kAlternatives.find(kCodePage437[ch]);
      if (!glyph && alt != kAlternatives.end()) glyph = Find(fonts, alt->second);
      if (!glyph) {
        char code[8];
        std::snprintf(code, sizeof code, " 0x%02X", ch);
        missing += code;
        continue;
      }
      out += "    {";
      for (int r = 0; r < kRows; ++r) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X%s", glyph[r], r + 1 < kRows ? ", " : "");
        out += byte;
      }
      out += "},\n";
    }
    if (!missing.empty()) throw std::runtime_error("no glyph in the fonts for" + missing);
    out += "};\n\n}  // namespace machine\n";
    std::FILE* f = std::fopen(argv[1], "w");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0)
      throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vga_font_table: %s\n", e.what());
    return 1;
  }
  return 0;
}
