#pragma once
// Conversion between the double-byte code page of the binary files (CP932) and UTF-8, and
// the fixed-width text fields of those files, whose widths count characters, not bytes:
// a 20-character name takes 20 to 40 bytes.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kv::text {

/// Raised when a text cannot be converted; the message names the offending text.
class TextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// True for a CP932 lead byte (0x81-0x9F, 0xE0-0xFC): it and the next byte form one character.
constexpr bool isCp932LeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

/// CP932 bytes to UTF-8; never throws. A byte with no mapping becomes the private-use
/// character U+F700 + byte (U+F780..U+F7FF), which utf8ToCp932 turns back into the byte: a
/// text read from a file is written back byte for byte.
std::string cp932ToUtf8(std::string_view cp932);

/// UTF-8 to CP932 bytes. Throws TextError when a character has no CP932 form or the input
/// is not valid UTF-8.
std::string utf8ToCp932(std::string_view utf8);

/// Number of CP932 characters in `cp932` (a lead byte and its trail count once; a lone lead
/// byte at the end counts as one).
std::size_t cp932CharCount(std::string_view cp932);

/// Byte length of the first `chars` characters of `cp932` (all of it when shorter).
std::size_t cp932PrefixBytes(std::string_view cp932, std::size_t chars);

/// Display width of a UTF-8 text: 2 columns for each character whose CP932 form takes two
/// bytes (or that has none and is wide), 1 otherwise. Used to align text columns.
std::size_t displayWidth(std::string_view utf8);

/// Pads a UTF-8 text with blanks on the right (or left when `right` is false) to `width`
/// display columns; longer texts are returned unchanged.
std::string padToWidth(std::string_view utf8, std::size_t width, bool alignRight = false);

/// The field as written: `cp932` cut to at most `chars` characters (never inside a
/// double-byte character) and padded with `pad` to exactly `chars` characters.
std::string fixedField(std::string_view cp932, std::size_t chars, char pad = ' ');

/// A text field as read (BinaryReader::cp932Field) with its trailing blank and NUL characters
/// removed: how readers compare and show names. A lead byte and the byte after it stay one
/// character whatever that byte is, as the field was read, so a lead byte followed by a NUL
/// or a blank (no CP932 character, but one character of the field) is kept with it, and the
/// field is written back byte for byte.
std::string trimField(std::string_view cp932);

/// Bytes with trailing blank and NUL bytes removed: fields of bytes rather than characters,
/// such as the NUL-padded paths of the model file.
std::string trimBytes(std::string_view bytes);

} // namespace kv::text
