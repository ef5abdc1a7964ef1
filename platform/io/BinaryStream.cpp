#include "platform/io/BinaryStream.h"

#include "platform/io/Files.h"
#include "platform/text/Cp932.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

static_assert(std::endian::native == std::endian::little, "the binary streams assume a little-endian host");

namespace kv::io {

BinaryReader BinaryReader::fromFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw IoError("cannot open " + path.string());
    in.seekg(0, std::ios::end);
    const auto len = in.tellg();
    if (len < 0)
        throw IoError("cannot read " + path.string());
    std::vector<std::uint8_t> data(static_cast<std::size_t>(len));
    in.seekg(0);
    if (!data.empty() && !in.read(reinterpret_cast<char*>(data.data()), len))
        throw IoError("cannot read " + path.string());
    return BinaryReader(std::move(data));
}

void BinaryReader::need(std::size_t n) const
{
    if (n > remaining())
        throw EndOfData();
}

std::int16_t BinaryReader::int16()
{
    need(2);
    std::int16_t v;
    std::memcpy(&v, data_.data() + pos_, 2);
    pos_ += 2;
    return v;
}

std::int32_t BinaryReader::int32()
{
    need(4);
    std::int32_t v;
    std::memcpy(&v, data_.data() + pos_, 4);
    pos_ += 4;
    return v;
}

double BinaryReader::float64()
{
    need(8);
    double v;
    std::memcpy(&v, data_.data() + pos_, 8);
    pos_ += 8;
    return v;
}

std::uint8_t BinaryReader::byte()
{
    need(1);
    return data_[pos_++];
}

std::uint8_t BinaryReader::peek() const
{
    need(1);
    return data_[pos_];
}

std::span<const std::uint8_t> BinaryReader::bytes(std::size_t n)
{
    need(n);
    std::span<const std::uint8_t> s(data_.data() + pos_, n);
    pos_ += n;
    return s;
}

std::string BinaryReader::rawString(std::size_t n)
{
    auto b = bytes(n);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

std::string BinaryReader::cp932Field(std::size_t chars)
{
    std::string out;
    out.reserve(chars);
    for (std::size_t i = 0; i < chars; ++i) {
        const std::uint8_t b = byte();
        out.push_back(static_cast<char>(b));
        if (text::isCp932LeadByte(b))
            out.push_back(static_cast<char>(byte()));
    }
    return out;
}

void BinaryReader::skip(std::size_t n)
{
    need(n);
    pos_ += n;
}

void BinaryReader::seek(std::size_t pos)
{
    if (pos > data_.size())
        throw EndOfData();
    pos_ = pos;
}

bool BinaryReader::canHold(std::int64_t count, std::int64_t itemSize) const
{
    if (count < 0 || itemSize < 0)
        return false;
    if (itemSize == 0 || count == 0)
        return true;
    return count <= static_cast<std::int64_t>(remaining()) / itemSize;
}

void BinaryWriter::int16(std::int16_t v)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    data_.insert(data_.end(), p, p + 2);
}

void BinaryWriter::int32(std::int32_t v)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    data_.insert(data_.end(), p, p + 4);
}

void BinaryWriter::float64(double v)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    data_.insert(data_.end(), p, p + 8);
}

void BinaryWriter::byte(std::uint8_t v) { data_.push_back(v); }

void BinaryWriter::bytes(std::span<const std::uint8_t> b) { data_.insert(data_.end(), b.begin(), b.end()); }

void BinaryWriter::rawString(std::string_view s)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    data_.insert(data_.end(), p, p + s.size());
}

void BinaryWriter::cp932Field(std::string_view cp932, std::size_t chars, char pad)
{
    rawString(text::fixedField(cp932, chars, pad));
}

namespace {

// Returns 0 or the errno of the failed write.
int writeAll(int fd, std::span<const std::uint8_t> data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

void writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> data)
{
    // A link stays a link: the file it names is replaced, and the temporary file is made
    // beside that file so that the rename stays on one file system.
    const std::filesystem::path real = replaceTargetOf(target);
    const std::filesystem::path dir = real.has_parent_path() ? real.parent_path() : std::filesystem::path(".");
    std::string tmpl = (dir / ("." + real.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        throw IoError("cannot write " + target.string() + ": " + std::strerror(errno));
    // The descriptor is closed exactly once, whether writing succeeded or not; a failing
    // close (a delayed write error) counts as a failed write.
    int err = writeAll(fd, data);
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (err == 0) {
        // Keep the permissions of the file being replaced.
        struct stat st {};
        if (::stat(real.c_str(), &st) == 0)
            ::fchmod(fd, st.st_mode & 07777);
        else
            ::fchmod(fd, 0644);
    }
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        ::unlink(tmpl.c_str());
        throw IoError("cannot write " + target.string() + ": " + std::strerror(err));
    }
    if (::rename(tmpl.c_str(), real.c_str()) != 0) {
        const int renameErr = errno;
        ::unlink(tmpl.c_str());
        throw IoError("cannot replace " + target.string() + ": " + std::strerror(renameErr));
    }
}

void writeFileAtomically(const std::filesystem::path& target, std::string_view text)
{
    writeFileAtomically(target, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace kv::io
