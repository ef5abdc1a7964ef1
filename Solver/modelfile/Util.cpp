#include "Solver/modelfile/Util.h"

#include "platform/io/Files.h"

namespace kv::solver {

std::filesystem::path TempFileName(std::string_view prefix) { return io::makeTempFile(prefix); }

} // namespace kv::solver
