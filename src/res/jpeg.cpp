// The program's own baseline JPEG decoder: Huffman-coded sequential DCT, three components, luma sampled 1x1
// (8x8 MCU) or 2x2 (16x16 MCU), chroma 1x1, the AAN integer inverse DCT, nearest-neighbour chroma. It decodes the
// game's textures and sky faces once at start-up; everything lives in one record and only the output is allocated.
#include <algorithm>
#include <cstring>

#include "res/image.h"

namespace {

// Natural position of the k-th coefficient in zig-zag order; the tail guards a corrupt run past 63.
constexpr std::uint8_t kZigZag[64 + 16] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,
    6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31,
    39, 46, 53, 60, 61, 54, 47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

// The AAN scale factors, 16384 * cos-based, by natural position; quantisation entries are premultiplied by them.
constexpr std::int16_t kAanScales[64] = {
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520, 22725, 31521, 29692, 26722, 22725, 17855, 12299, 6270,
    21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906, 19266, 26722, 25172, 22654, 19266, 15137, 10426, 5315,
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520, 12873, 17855, 16819, 15137, 12873, 10114, 6967,  3552,
    8867,  12299, 11585, 10426, 8867,  6967,  4799,  2446, 4520,  6270,  5906,  5315,  4520,  3552,  2446,  1247};

struct HuffmanTable {
  std::uint8_t lookLength[256];  // code length of the 8-bit prefix, 0 when the code is longer
  std::uint8_t lookSymbol[256];
  std::int32_t maxCode[17];      // largest code of each length, -1 when none
  std::int32_t valueOffset[17];  // symbol index of a code = code + valueOffset[length]
  std::uint8_t symbols[256];
};

struct Decoder {
  const std::uint8_t* pos;
  const std::uint8_t* end;
  std::uint64_t bits;  // unread bits, most significant first
  int bitCount;
  bool markerHit;  // the input stopped at a marker; zeros are fed from here on
  int zeroBytes;   // bytes fed as zeros at a marker or the end (the data ran out when more bits than the rest are used)
  const char* damage;  // the first damage found in the scan data, or null

  std::int16_t quant[2][64];
  HuffmanTable dc[2], ac[2];
  int width, height, mcuSize, blocksPerMcu;
  unsigned restartInterval;
  int predictor[3];

  alignas(16) std::int32_t block[64];
  alignas(16) std::uint8_t planes[6][64];  // the MCU's blocks after the inverse DCT
  std::uint8_t rangeLimit[1024];           // (value >> 5) & 1023 -> clamped sample with the +128 level shift
  std::uint8_t clamp[768];                 // value + 256 -> 0..255
  std::int32_t crRed[256], cbBlue[256], crGreen[256], cbGreen[256];
};

std::uint32_t readU16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }

void buildHuffman(HuffmanTable& t, const std::uint8_t counts[16], const std::uint8_t* symbols, int total) {
  std::memset(t.lookLength, 0, sizeof t.lookLength);
  std::memset(t.lookSymbol, 0, sizeof t.lookSymbol);
  std::memset(t.symbols, 0, sizeof t.symbols);
  std::memcpy(t.symbols, symbols, total);
  std::int32_t code = 0;
  int k = 0;
  for (int length = 1; length <= 16; ++length) {
    const int n = counts[length - 1];
    t.valueOffset[length] = k - code;
    for (int i = 0; i < n; ++i, ++code, ++k) {
      if (length <= 8) {
        const int first = code << (8 - length), span = 1 << (8 - length);
        for (int j = first; j < first + span && j < 256; ++j) {
          t.lookLength[j] = std::uint8_t(length);
          t.lookSymbol[j] = symbols[k];
        }
      }
    }
    t.maxCode[length] = n ? code - 1 : -1;
    code <<= 1;
  }
}

void buildTables(Decoder& d) {
  for (int i = 0; i < 1024; ++i) {
    const int v = (i < 512 ? i : i - 1024) + 128;
    d.rangeLimit[i] = std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  for (int i = 0; i < 768; ++i) d.clamp[i] = std::uint8_t(i < 256 ? 0 : i > 511 ? 255 : i - 256);
  constexpr int kScale = 16, kHalf = 1 << (kScale - 1);
  auto fix = [](double x) { return static_cast<std::int32_t>(x * 65536.0 + 0.5); };
  for (int i = 0; i < 256; ++i) {
    const int x = i - 128;
    d.crRed[i] = (fix(1.40200) * x + kHalf) >> kScale;
    d.cbBlue[i] = (fix(1.77200) * x + kHalf) >> kScale;
    d.crGreen[i] = -fix(0.71414) * x;
    d.cbGreen[i] = -fix(0.34414) * x + kHalf;
  }
}

// Tops the bit buffer up to at least 57 bits. 0xFF 0x00 is a data byte 0xFF, further 0xFF bytes are fill, and any
// other marker stops the input.
inline void fillBits(Decoder& d) {
  while (d.bitCount <= 56) {
    std::uint32_t byte = 0;
    bool data = false;
    if (!d.markerHit && d.pos < d.end) {
      byte = *d.pos;
      if (byte != 0xFF) {
        ++d.pos;
        data = true;
      } else {
        const std::uint8_t* p = d.pos + 1;
        while (p < d.end && *p == 0xFF) ++p;
        if (p < d.end && *p == 0x00) {
          d.pos = p + 1;
          data = true;
        } else {
          d.pos = p - 1;  // at the last 0xFF in front of the marker
          d.markerHit = true;
          byte = 0;
        }
      }
    }
    if (!data) ++d.zeroBytes;
    d.bits |= std::uint64_t(byte) << (56 - d.bitCount);
    d.bitCount += 8;
  }
}

inline int decodeSymbol(Decoder& d, const HuffmanTable& t) {
  if (d.bitCount < 32) fillBits(d);
  const unsigned peek = unsigned(d.bits >> 56);
  if (const int length = t.lookLength[peek]) {
    d.bits <<= length;
    d.bitCount -= length;
    return t.lookSymbol[peek];
  }
  int length = 9;
  std::int32_t code;
  for (;; ++length) {
    if (length > 16) {  // no such code: symbol 0
      if (!d.damage) d.damage = "a code that is in no Huffman table";
      d.bits <<= 16;
      d.bitCount -= 16;
      return 0;
    }
    code = std::int32_t(d.bits >> (64 - length));
    if (code <= t.maxCode[length]) break;
  }
  d.bits <<= length;
  d.bitCount -= length;
  return t.symbols[(code + t.valueOffset[length]) & 0xFF];
}

// Reads `size` (1..15) magnitude bits and extends them to a signed value.
inline int receiveExtend(Decoder& d, int size) {
  if (d.bitCount < 16) fillBits(d);
  const int value = int(d.bits >> (64 - size));
  d.bits <<= size;
  d.bitCount -= size;
  return value < (1 << (size - 1)) ? value - (1 << size) + 1 : value;
}

inline std::int32_t clamp16(std::int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// Decodes one block's coefficients, dequantised, into d.block (natural order). Returns false when only DC is set.
inline bool decodeBlock(Decoder& d, int component, const HuffmanTable& dc, const HuffmanTable& ac,
                        const std::int16_t* q) {
  int size = decodeSymbol(d, dc) & 15;
  const int diff = size ? receiveExtend(d, size) : 0;
  // Stored as 16-bit like every coefficient, so a damaged stream cannot overflow the predictor.
  d.predictor[component] = std::int16_t(d.predictor[component] + diff);
  d.block[0] = clamp16(d.predictor[component] * q[0]);
  bool hasAc = false;
  for (int k = 1; k < 64; ++k) {
    const int symbol = decodeSymbol(d, ac);
    const int run = symbol >> 4;
    size = symbol & 15;
    if (size == 0) {
      if (run != 15) break;  // end of block
      k += 15;
      continue;
    }
    k += run;
    if (k > 63 && !d.damage) d.damage = "a coefficient past the end of its block";
    const int natural = kZigZag[k];
    d.block[natural] = clamp16(receiveExtend(d, size) * q[natural]);
    hasAc = true;
  }
  return hasAc;
}

constexpr std::int32_t kFix1_414 = 362, kFix1_848 = 473, kFix1_082 = 277, kFix2_613 = 669;
// 64-bit product: a damaged block could overflow 32 bits in the second pass.
inline std::int32_t multiply(std::int32_t v, std::int32_t c) { return std::int32_t((std::int64_t(v) * c) >> 8); }

// AAN fast integer inverse DCT (columns, then rows), writing 8x8 samples at `out` with the given stride; d.block is
// cleared on the way.
void inverseDct(Decoder& d, std::uint8_t* out, int stride) {
  std::int32_t work[64];
  std::int32_t* in = d.block;
  for (int c = 0; c < 8; ++c) {
    std::int32_t* col = in + c;
    if ((col[8] | col[16] | col[24] | col[32] | col[40] | col[48] | col[56]) == 0) {
      for (int r = 0; r < 8; ++r) work[r * 8 + c] = col[0];
      col[0] = 0;
      continue;
    }
    std::int32_t tmp0 = col[0], tmp1 = col[16], tmp2 = col[32], tmp3 = col[48];
    std::int32_t tmp10 = tmp0 + tmp2, tmp11 = tmp0 - tmp2, tmp13 = tmp1 + tmp3;
    std::int32_t tmp12 = multiply(tmp1 - tmp3, kFix1_414) - tmp13;
    tmp0 = tmp10 + tmp13;
    tmp3 = tmp10 - tmp13;
    tmp1 = tmp11 + tmp12;
    tmp2 = tmp11 - tmp12;
    std::int32_t tmp4 = col[8], tmp5 = col[24], tmp6 = col[40], tmp7 = col[56];
    const std::int32_t z13 = tmp6 + tmp5, z10 = tmp6 - tmp5, z11 = tmp4 + tmp7, z12 = tmp4 - tmp7;
    tmp7 = z11 + z13;
    tmp11 = multiply(z11 - z13, kFix1_414);
    const std::int32_t z5 = multiply(z10 + z12, kFix1_848);
    tmp10 = multiply(z12, kFix1_082) - z5;
    tmp12 = multiply(z10, -kFix2_613) + z5;
    tmp6 = tmp12 - tmp7;
    tmp5 = tmp11 - tmp6;
    tmp4 = tmp10 + tmp5;
    work[c] = tmp0 + tmp7;
    work[56 + c] = tmp0 - tmp7;
    work[8 + c] = tmp1 + tmp6;
    work[48 + c] = tmp1 - tmp6;
    work[16 + c] = tmp2 + tmp5;
    work[40 + c] = tmp2 - tmp5;
    work[32 + c] = tmp3 + tmp4;
    work[24 + c] = tmp3 - tmp4;
    for (int r = 0; r < 8; ++r) col[r * 8] = 0;
  }
  const std::uint8_t* limit = d.rangeLimit;
  for (int r = 0; r < 8; ++r, out += stride) {
    const std::int32_t* w = work + r * 8;
    if ((w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) == 0) {
      std::memset(out, limit[(w[0] >> 5) & 1023], 8);
      continue;
    }
    std::int32_t tmp10 = w[0] + w[4], tmp11 = w[0] - w[4], tmp13 = w[2] + w[6];
    std::int32_t tmp12 = multiply(w[2] - w[6], kFix1_414) - tmp13;
    std::int32_t tmp0 = tmp10 + tmp13, tmp3 = tmp10 - tmp13, tmp1 = tmp11 + tmp12, tmp2 = tmp11 - tmp12;
    const std::int32_t z13 = w[5] + w[3], z10 = w[5] - w[3], z11 = w[1] + w[7], z12 = w[1] - w[7];
    std::int32_t tmp7 = z11 + z13;
    tmp11 = multiply(z11 - z13, kFix1_414);
    const std::int32_t z5 = multiply(z10 + z12, kFix1_848);
    tmp10 = multiply(z12, kFix1_082) - z5;
    tmp12 = multiply(z10, -kFix2_613) + z5;
    const std::int32_t tmp6 = tmp12 - tmp7, tmp5 = tmp11 - tmp6, tmp4 = tmp10 + tmp5;
    out[0] = limit[((tmp0 + tmp7) >> 5) & 1023];
    out[7] = limit[((tmp0 - tmp7) >> 5) & 1023];
    out[1] = limit[((tmp1 + tmp6) >> 5) & 1023];
    out[6] = limit[((tmp1 - tmp6) >> 5) & 1023];
    out[2] = limit[((tmp2 + tmp5) >> 5) & 1023];
    out[5] = limit[((tmp2 - tmp5) >> 5) & 1023];
    out[4] = limit[((tmp3 + tmp4) >> 5) & 1023];
    out[3] = limit[((tmp3 - tmp4) >> 5) & 1023];
  }
}

// The constant block that a DC-only block decodes to.
inline void fillDcBlock(Decoder& d, std::uint8_t* out, int stride) {
  const std::uint8_t v = d.rangeLimit[(d.block[0] >> 5) & 1023];
  d.block[0] = 0;
  for (int r = 0; r < 8; ++r, out += stride) std::memset(out, v, 8);
}

bool readHeaders(Decoder& d, const std::uint8_t*& p, const std::uint8_t* end) {
  bool haveFrame = false;
  int lumaH = 0, lumaV = 0;
  for (;;) {
    if (end - p < 2 || p[0] != 0xFF) return false;
    ++p;
    while (p < end && *p == 0xFF) ++p;  // fill bytes in front of a marker
    if (p == end) return false;
    const std::uint8_t marker = *p++;
    if (marker == 0xD8) continue;  // SOI
    if (end - p < 2) return false;
    const std::uint32_t length = readU16(p);
    if (length < 2 || std::uint32_t(end - p) < length) return false;
    const std::uint8_t* seg = p + 2;
    const std::uint8_t* segEnd = p + length;
    p = segEnd;
    switch (marker) {
      case 0xC0:
      case 0xC1: {  // SOF0, SOF1
        if (segEnd - seg < 6) return false;
        const int precision = seg[0], components = seg[5];
        d.height = int(readU16(seg + 1));
        d.width = int(readU16(seg + 3));
        if (precision != 8 || components != 3 || segEnd - seg < 6 + 3 * components) return false;
        lumaH = seg[7] >> 4;
        lumaV = seg[7] & 15;
        for (int c = 1; c < 3; ++c)
          if (seg[7 + 3 * c] != 0x11) return false;  // chroma is one block per MCU
        haveFrame = true;
        break;
      }
      case 0xC4: {  // DHT
        while (segEnd - seg >= 17) {
          const int classId = seg[0];
          if ((classId >> 4) > 1) return false;
          int total = 0;
          for (int i = 0; i < 16; ++i) total += seg[1 + i];
          if (total > 256 || segEnd - seg < 17 + total) return false;
          HuffmanTable& t = (classId >> 4) ? d.ac[(classId & 15) ? 1 : 0] : d.dc[(classId & 15) ? 1 : 0];
          buildHuffman(t, seg + 1, seg + 17, total);
          seg += 17 + total;
        }
        break;
      }
      case 0xDB:  // DQT: precision bits ignored, entries single bytes, zig-zag order
        while (segEnd - seg >= 65) {
          std::int16_t* q = d.quant[(seg[0] & 15) ? 1 : 0];
          for (int k = 0; k < 64; ++k) {
            const int natural = kZigZag[k];
            q[natural] = std::int16_t((std::int32_t(seg[1 + k]) * kAanScales[natural] + 2048) >> 12);
          }
          seg += 65;
        }
        break;
      case 0xDD:  // DRI
        if (segEnd - seg < 2) return false;
        d.restartInterval = readU16(seg);
        break;
      case 0xDA:  // SOS: only one interleaved scan of all three components is decoded
        if (!haveFrame || segEnd - seg < 1 || seg[0] != 3) return false;
        if (lumaH == 1 && lumaV == 1) {
          d.mcuSize = 8;
          d.blocksPerMcu = 3;
        } else if (lumaH == 2 && lumaV == 2) {
          d.mcuSize = 16;
          d.blocksPerMcu = 6;
        } else {
          return false;  // 4:2:2 and other layouts
        }
        return true;
      case 0xFE:  // COM
        break;
      default:
        if (marker >= 0xE0 && marker <= 0xEF) break;  // APPn
        return false;                                 // progressive, lossless, arithmetic coding, a stray marker
    }
  }
}

// Notes damage when the blocks decoded so far used bits past the end of the scan data (the zeros fed after the
// marker that stopped it).
void checkRanOut(Decoder& d) {
  if (!d.damage && d.zeroBytes * 8 > d.bitCount) d.damage = "the scan data end before the picture does";
}

}  // namespace

bool decodeJpeg(std::span<const std::uint8_t> bytes, ImageData& image, std::string* problem) {
  const auto fail = [problem](const char* why) {
    if (problem) *problem = why;
    return false;
  };
  Decoder d;
  std::memset(static_cast<void*>(&d), 0, sizeof d);
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* end = p + bytes.size();
  if (!readHeaders(d, p, end))
    return fail("not a baseline JPEG of three components that the game decodes, or its headers are damaged");
  if (d.width <= 0 || d.height <= 0 || (d.width & 1) || (d.height & 1)) return fail("an odd or zero width or height");
  const int mcusX = (d.width + d.mcuSize - 1) / d.mcuSize, mcusY = (d.height + d.mcuSize - 1) / d.mcuSize;
  // Every coded block takes at least two bits; scan data far shorter than that cannot be a picture of this size,
  // and refusing it keeps a forged header from allocating gigabytes.
  if (std::uint64_t(end - p) * 4 + 64 < std::uint64_t(mcusX) * mcusY * d.blocksPerMcu)
    return fail("far less scan data than a picture of its size needs");
  buildTables(d);
  d.pos = p;
  d.end = end;

  const int w = d.width, h = d.height, rowBytes = w * 3;
  image.width = w;
  image.height = h;
  image.bytesPerPixel = 3;
  image.pixels.assign(std::size_t(rowBytes) * h, 0);

  unsigned restartsLeft = d.restartInterval;
  alignas(16) std::uint8_t luma[256];
  for (int my = 0; my < mcusY; ++my) {
    for (int mx = 0; mx < mcusX; ++mx) {
      if (d.restartInterval) {
        if (restartsLeft == 0) {
          // Drop the padding bits, step over the RSTn marker, start the predictors again.
          checkRanOut(d);
          d.bits = 0;
          d.bitCount = 0;
          d.zeroBytes = 0;
          if (d.markerHit) {
            if (!d.damage && !(d.end - d.pos >= 2 && d.pos[1] >= 0xD0 && d.pos[1] <= 0xD7))
              d.damage = "another marker where a restart marker should be";
            d.markerHit = false;
            d.pos += 2;
          } else {
            // All of the interval's data were read: the marker must come next.
            if (!d.damage && !(d.end - d.pos >= 2 && d.pos[0] == 0xFF && d.pos[1] >= 0xD0 && d.pos[1] <= 0xD7))
              d.damage = "scan data where a restart marker should be";
            while (d.end - d.pos >= 2 && !(d.pos[0] == 0xFF && d.pos[1] != 0 && d.pos[1] != 0xFF)) ++d.pos;
            d.pos = d.end - d.pos >= 2 ? d.pos + 2 : d.end;
          }
          d.predictor[0] = d.predictor[1] = d.predictor[2] = 0;
          restartsLeft = d.restartInterval;
        }
        --restartsLeft;
      }
      const int lumaBlocks = d.blocksPerMcu - 2, size = d.mcuSize;
      for (int b = 0; b < lumaBlocks; ++b) {
        std::uint8_t* out = luma + (b >> 1) * 8 * size + (b & 1) * 8;
        if (decodeBlock(d, 0, d.dc[0], d.ac[0], d.quant[0]))
          inverseDct(d, out, size);
        else
          fillDcBlock(d, out, size);
      }
      for (int c = 0; c < 2; ++c) {
        if (decodeBlock(d, 1 + c, d.dc[1], d.ac[1], d.quant[1]))
          inverseDct(d, d.planes[c], 8);
        else
          fillDcBlock(d, d.planes[c], 8);
      }
      // Colour: each chroma sample serves one pixel, or 2 x 2 pixels in a 16 x 16 MCU (nearest neighbour); the
      // picture's top row is the last row of the output. Widths and heights are even, so clipped MCUs still hold
      // whole 2 x 2 groups.
      const int x0 = mx * size, y0 = my * size;
      const int cols = std::min(size, w - x0), rows = std::min(size, h - y0);
      const std::uint8_t* clamp = d.clamp + 256;
      const int step = size == 16 ? 2 : 1;
      for (int y = 0; y < rows; y += step) {
        std::uint8_t* out0 = image.pixels.data() + std::size_t(h - 1 - (y0 + y)) * rowBytes + std::size_t(x0) * 3;
        std::uint8_t* out1 = step == 2 ? out0 - rowBytes : out0;  // the next picture row of a 2 x 2 group
        const std::uint8_t* ys0 = luma + y * size;
        const std::uint8_t* ys1 = ys0 + size;
        const std::uint8_t* cb = d.planes[0] + (y / step) * 8;
        const std::uint8_t* cr = d.planes[1] + (y / step) * 8;
        for (int x = 0; x < cols; x += step) {
          const int cbv = cb[x / step], crv = cr[x / step];
          const int red = d.crRed[crv], green = (d.cbGreen[cbv] + d.crGreen[crv]) >> 16, blue = d.cbBlue[cbv];
          auto put = [&](std::uint8_t* o, int yy) {
            o[0] = clamp[yy + red];
            o[1] = clamp[yy + green];
            o[2] = clamp[yy + blue];
          };
          put(out0 + 3 * x, ys0[x]);
          if (step == 2) {
            put(out0 + 3 * x + 3, ys0[x + 1]);
            put(out1 + 3 * x, ys1[x]);
            put(out1 + 3 * x + 3, ys1[x + 1]);
          }
        }
      }
    }
  }
  checkRanOut(d);
  if (problem) *problem = d.damage ? std::string("damaged scan data: ") + d.damage : std::string();
  return true;
}
