/*
 * Turns one stored column value into text. DescribeValue maps a column's type code to a
 * ValueLayout: the bytes it takes in the fixed part, its overall width, and whether it is
 * variable. DecodeValue switches on that same type code and formats the bytes the caller has
 * already cut. A sql_variant value is read by DecodeVariantValue, which reads its own header and
 * dispatches on the base type id. TextDecoding is the state shared across calls: it caches the
 * last collation looked up and owns one decoder per code page, so callers get a code page from
 * CodePageOf and pass it to Decode.
 */
#include "values/value_decoder.h"

#include <cinttypes>
#include <cstdio>

#include "base/hex.h"
#include "base/unicode.h"
#include "values/binary_xml.h"
#include "values/text_forms.h"

namespace tessaril {
namespace {

std::string Signed(std::int64_t v) { return std::to_string(v); }

// UTF-16LE up to the first zero code unit.
std::string Utf16UpToZero(ByteView bytes) { return Utf16LeToUtf8UpToZero(bytes); }

// Gives the prefix before the first zero byte. With no zero byte it gives the whole view, and with
// a zero first byte it gives an empty view.
ByteView UpToZero(ByteView bytes) {
  std::size_t n = 0;
  while (n < bytes.size() && bytes.At(n) != 0) ++n;
  return bytes.Sub(0, n);
}

// A char value: the text up to its first zero byte, then each zero byte
// after it shown as "_" and other bytes decoded one by one.
std::string CharText(ByteView bytes, std::uint32_t codePage, TextDecoding& text) {
  const ByteView head = UpToZero(bytes);
  std::string out = text.Decode(head, codePage);
  // The loop starts at the first zero byte itself, so that byte also becomes "_". For example, 'A'
  // 'B' 0 'C' 0 gives "AB_C_".
  for (std::size_t i = head.size(); i < bytes.size(); ++i) {
    out += bytes.At(i) == 0 ? std::string("_") : text.Decode(bytes.Sub(i, 1), codePage);
  }
  return out;
}

// A bit column reads its own byte and its own bit position.
std::string BitText(ByteView bytes, const ColumnDef& column) {
  // Masking with 7 keeps the shift within one byte. For example, bitPosition 10 shifts by 2, so
  // byte 0x04 gives "True".
  return ((bytes.At(0) >> (column.bitPosition & 7)) & 1) != 0 ? "True" : "False";
}

}  // namespace

TextDecoding::TextDecoding(const CollationTable* collations, CollationResult database)
    : collations_(collations), database_(std::move(database)) {}

std::uint32_t TextDecoding::CodePageOf(std::int32_t collationId) const {
  // Only one id is cached, so alternating between two collation ids repeats the lookup on every
  // call. The fields are mutable so that this const method can refresh them.
  if (!lastCollationKnown_ || collationId != lastCollationId_) {
    lastCollationCodePage_ = LookUpCodePage(collationId);
    lastCollationId_ = collationId;
    lastCollationKnown_ = true;
  }
  return lastCollationCodePage_;
}

std::uint32_t TextDecoding::LookUpCodePage(std::int32_t collationId) const {
  // Ids 0 and -1 skip the table. Those ids, an unknown id, and an entry with a non-positive code
  // page all fall back to the database's code page, or to kDefaultCodePage when the database has
  // none.
  if (collationId != 0 && collationId != -1 && collations_ != nullptr) {
    if (const CollationEntry* entry = collations_->Find(collationId)) {
      if (entry->codePage > 0) return static_cast<std::uint32_t>(entry->codePage);
    }
  }
  return database_.found ? database_.codePage : kDefaultCodePage;
}

std::string TextDecoding::Decode(ByteView bytes, std::uint32_t codePage) {
  // The map owns every decoder, created on first use and kept for the object's life. lastDecoder_
  // points at one of them, so repeated values in one code page skip the map search. A copy starts
  // with lastDecoder_ null and builds its own decoders.
  if (lastDecoder_ == nullptr || codePage != lastDecoderCodePage_) {
    std::unique_ptr<CodePageDecoder>& decoder = decoders_[codePage];
    if (!decoder) decoder = std::make_unique<CodePageDecoder>(codePage);
    lastDecoder_ = decoder.get();
    lastDecoderCodePage_ = codePage;
  }
  return lastDecoder_->ToUtf8(bytes);
}

std::string BinaryText(ByteView bytes) { return "0x" + HexDigits(bytes); }

bool TakesBinaryPrefix(std::int32_t typeCode) {
  return typeCode == kVarbinaryCode || typeCode == kImageCode;
}

std::string UniqueIdentifierText(ByteView b) {
  // Fewer than 16 bytes gives the empty text. The buffer holds the 24 formatted characters and the
  // terminating zero.
  if (b.size() < 16) return {};
  char text[40];
  // The first three groups are printed byte-reversed and the fourth in stored order. The last six
  // bytes are appended as plain hex digits.
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-", b.At(3), b.At(2),
                b.At(1), b.At(0), b.At(5), b.At(4), b.At(7), b.At(6), b.At(8), b.At(9));
  return text + HexDigits(b.Sub(10, 6));
}

ValueLayout DescribeValue(const ColumnDef& column) {
  ValueLayout l;
  const std::int32_t typeCode = column.typeCode;
  l.typeCode = typeCode;
  const std::int16_t len = column.maxLength;
  // Sets both widths together. Types that skip it keep fixedWidth 0 and take no room in the fixed
  // part.
  const auto fixed = [&](int width) {
    l.fixedWidth = static_cast<std::int16_t>(width);
    l.width = static_cast<std::int16_t>(width);
  };
  switch (typeCode) {
    case 0:
    case 4:
    case 22:
      fixed(8);
      break;
    case 1:
    case 3:
      fixed(len);
      break;
    case 2:
      fixed(1);
      break;
    case 5:
      fixed(3);
      break;
    // The temporal types with a scale, and decimal and numeric by precision.
    // A scale or precision out of range (a damaged column row) gives no width.
    case 6:
      fixed(TimeWidth(column.scale));
      break;
    case 7:
      fixed(DateTime2Width(column.scale));
      break;
    case 8:
      fixed(DateTimeOffsetWidth(column.scale));
      break;
    case 9:
    case 27:
    case 28:
    case 29:
      fixed(4);
      break;
    case 10:
    case 11:
    case 19:
    case 20:
    case 26:
    case 31:
    case 32:
    case 33:
      fixed(len);
      l.variable = column.isVariableLength;
      break;
    case 12:
      fixed(8);
      l.variable = column.isVariableLength;
      break;
    case 13:
      fixed(2);
      break;
    case 14:
      fixed(1);
      break;
    case 15:
      fixed(16);
      break;
    case 16:
    case 25:
    case 34:
      // Width is the column's maximum length, always read as variable. An unknown type code falls
      // to default and leaves every field at zero.
      l.width = len;
      l.variable = true;
      break;
    case 17:
      l.width = len;
      l.variable = column.isVariableLength;
      break;
    case 21:
    case 30:
      fixed(8);
      break;
    case 23:
    case 24:
      fixed(DecimalWidth(column.precision));
      break;
    default:
      break;
  }
  return l;
}

std::string DecodeValue(const ValueLayout& layout, ByteView bytes, const ColumnDef& column,
                        TextDecoding& text) {
  // Empty bytes give the empty text for every type except type 2, which shows "False" instead.
  if (bytes.empty() && layout.typeCode != 2) return {};
  // A width of 0 never fits. A value shorter than its type needs gives "" rather than reading past
  // its bytes.
  const auto fits = [&](std::size_t width) { return width > 0 && bytes.size() >= width; };
  const int scale = column.scale;
  switch (layout.typeCode) {
    case 0:
      return fits(8) ? Signed(static_cast<std::int64_t>(LoadU64(bytes, 0))) : "";
    case 1:
      return BinaryText(bytes);
    case 2:
      return bytes.empty() ? "False" : BitText(bytes, column);
    case 3:
      return CharText(bytes, text.CodePageOf(column.collationId), text);
    case 4:
      return fits(8) ? DateTimeText(bytes) : "";
    case 5:
      return fits(3) ? DateText(bytes) : "";
    case 6:
      return TimeText(bytes, scale);
    case 7:
      return DateTime2Text(bytes, scale);
    case 8:
      return DateTimeOffsetText(bytes, scale);
    case 9:
      return fits(4) ? Signed(static_cast<std::int32_t>(LoadU32(bytes, 0))) : "";
    case 10:
    case 11:
    case 19:
      return Utf16UpToZero(bytes);
    case 13:
      return fits(2) ? Signed(static_cast<std::int16_t>(LoadU16(bytes, 0))) : "";
    case 14:
      // The single byte is printed as its unsigned number.
      return std::to_string(bytes.At(0));
    case 15:
      return UniqueIdentifierText(bytes);
    case 16:
    case 25:  // image read in full, as varbinary
      // Unlike BinaryText, no "0x" is added here.
      return HexDigits(bytes);
    case 17:
    case 26:
      // These types stop at the first zero byte and drop what follows, whereas CharText keeps the
      // bytes after it as "_" and decoded characters.
      return text.Decode(UpToZero(bytes), text.CodePageOf(column.collationId));
    case 20:
      return DecodeVariantValue(bytes, text);
    case 21:
      return fits(8) ? MoneyText(bytes) : "";
    case 22:
      return fits(8) ? FloatText(bytes) : "";
    case 23:
    case 24:
      return DecimalText(bytes, column.precision, scale);
    case 27:
      return fits(4) ? SmallDateTimeText(bytes) : "";
    case 28:
      return fits(4) ? RealText(bytes) : "";
    case 29:
      return fits(4) ? SmallMoneyText(bytes) : "";
    case 30:
    case 31:
    case 32:
    case 33:
      return BinaryText(bytes);
    case 34: {  // an empty document shows as one blank
      std::string xml = BinaryXmlToText(bytes);
      return xml.empty() ? " " : xml;
    }
    default:
      return {};
  }
}

// sql_variant: byte 0 the base type id, byte 1 the property version, then
// the base type's properties and the data.
std::string DecodeVariantValue(ByteView bytes, TextDecoding& text) {
  const std::size_t n = bytes.size();
  const ByteView from2 = bytes.Sub(2);
  // Each length check counts the two header bytes. For example, base 56 needs n == 6: 2 header
  // bytes and 4 data bytes read as a signed 32-bit value.
  switch (bytes.At(0)) {
    case 36:
      return n == 18 ? UniqueIdentifierText(from2) : "";
    case 40:
      return n == 5 ? DateText(from2) : "";
    case 41:
      // For the three scaled temporal bases, byte 2 is the scale and the data starts at byte 3.
      return n >= 3 ? TimeText(bytes.Sub(3), bytes.At(2)) : "";
    case 42:
      return n >= 3 ? DateTime2Text(bytes.Sub(3), bytes.At(2)) : "";
    case 43:
      return n >= 3 ? DateTimeOffsetText(bytes.Sub(3), bytes.At(2)) : "";
    case 48:
      return n == 3 ? std::to_string(bytes.At(2)) : "";
    case 52:
      return n == 4 ? Signed(static_cast<std::int16_t>(LoadU16(bytes, 2))) : "";
    case 56:
      return n == 6 ? Signed(static_cast<std::int32_t>(LoadU32(bytes, 2))) : "";
    case 58:
      return n == 6 ? SmallDateTimeText(from2) : "";
    case 59:
      return n == 6 ? RealText(from2) : "";
    case 60:
      return n == 10 ? MoneyText(from2) : "";
    case 61:
      return n == 10 ? DateTimeText(from2) : "";
    case 62:
      return n == 10 ? FloatText(from2) : "";
    case 104:
      return n == 3 ? (bytes.At(2) != 0 ? "True" : "False") : "";
    case 106:
    case 108:
      // Byte 2 is the precision and byte 3 the scale, with the data from byte 4. n > 4 demands at
      // least one data byte.
      return n > 4 ? DecimalText(bytes.Sub(4), bytes.At(2), bytes.At(3)) : "";
    case 122:
      return n == 6 ? SmallMoneyText(from2) : "";
    case 127:
      return n == 10 ? Signed(static_cast<std::int64_t>(LoadU64(bytes, 2))) : "";
    // Binary bases carry a 2-byte maximum length; char bases a collation
    // (4 bytes) and a maximum length, and are decoded with that collation.
    case 165:
    case 173:
      return n >= 4 ? BinaryText(bytes.Sub(4)) : "";
    case 167:
    case 175:
      // The collation id is the little-endian 32-bit value at bytes 2 to 5, then 2 length bytes,
      // and the text starts at byte 8 and is cut at its first zero.
      return n >= 8 ? text.Decode(UpToZero(bytes.Sub(8)),
                                  text.CodePageOf(static_cast<std::int32_t>(LoadU32(bytes, 2))))
                    : "";
    case 231:
    case 239:
      // Same 8-byte header as the char bases, but read as UTF-16LE up to the first zero code unit,
      // with no collation used.
      return n >= 8 ? Utf16UpToZero(bytes.Sub(8)) : "";
    case 240:
      return n >= 2 ? BinaryText(from2) : "";
    default:
      return {};
  }
}

}  // namespace tessaril
