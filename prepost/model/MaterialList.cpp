/*
 * Builds the 1-based material list by merging the name tables of the standard file, the user's
 * start-up files and the model's files, and keeps elements pointing at the right rows across a
 * rebuild. Each file goes through readMaterialNames, whose status picks the message shown, and
 * mergeMaterialFile, which either updates a known name's kind or appends the name. A full rebuild
 * must save the element names before the list is emptied, then load, then report, then remap,
 * because the report and the remap both read the names saved per element and the remap appends
 * missing names and clears the saved ones.
 */
#include "prepost/model/MaterialList.h"

#include "platform/text/Cp932.h"

#include <algorithm>
#include <fstream>

namespace kv::prepost {

namespace {

constexpr std::size_t kNameChars = 20;
// The smallest row of a name table: an Int16 kind and 20 one-byte characters.
constexpr std::uintmax_t kMinRowBytes = 2 + kNameChars;

CodedMessage fileMessage(const char* code, std::string text)
{
    return {code, std::move(text), kFileCaption};
}

// True only when all n bytes arrived; a short read sets the stream's fail state, so every later
// read on it fails too.
bool readExact(std::ifstream& in, char* out, std::size_t n)
{
    return static_cast<bool>(in.read(out, static_cast<std::streamsize>(n)));
}

/// A CP932 field of `chars` characters read byte by byte (a lead byte takes its trail).
bool readCp932Field(std::ifstream& in, std::size_t chars, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < chars; ++i) {
        char b;
        if (!readExact(in, &b, 1))
            return false;
        out.push_back(b);
        // A lead byte takes its trail byte within the same character, so the loop counts
        // characters, not bytes: twenty double-byte characters read 40 bytes.
        if (text::isCp932LeadByte(static_cast<std::uint8_t>(b))) {
            if (!readExact(in, &b, 1))
                return false;
            out.push_back(b);
        }
    }
    return true;
}

void loadList(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink,
              const std::vector<std::string>& files, std::int32_t count, const char* unreadable,
              const char* badCount, const char* badKind)
{
    // Entries start at index 1; the loop stops at the stored count or at the vector's last entry,
    // whichever comes first, e.g. count 5 with three entries reads files[1] and files[2].
    for (std::int32_t i = 1; i <= count && static_cast<std::size_t>(i) < files.size(); ++i) {
        const std::string& path = files[static_cast<std::size_t>(i)];
        // Status 0 shows nothing; rows merged before a failure stay in the list even when a
        // message is shown, and the message names the path as stored, not the resolved one.
        switch (mergeMaterialFile(store, resolveMaterialPath(env, path))) {
        case 1:
            sink.show(fileMessage(badCount, "ユーザ定義材質ファイル " + path + " のフォーマットが異常です"));
            break;
        case 2:
            sink.show(fileMessage(badKind, "ユーザ定義材質ファイル " + path + " のデータに異常が見つかりました"));
            break;
        case 3: sink.show(fileMessage(unreadable, "ユーザ定義材質データが読み込めません")); break;
        default: break;
        }
    }
}

// Elements are numbered from 1 and only a live flag of exactly 1 counts.
bool anyLiveElement(const ModelStore& store)
{
    for (std::int32_t e = 1; e <= store.elements.count; ++e)
        if (store.elements.live[static_cast<std::size_t>(e)] == 1)
            return true;
    return false;
}

std::string savedName(const ModelStore& store, std::int32_t e)
{
    const auto& saved = store.materialFiles.savedElementMaterialNames;
    // An element past the end of the saved vector, e.g. after remapElementMaterials has cleared
    // it, gets an empty name.
    return static_cast<std::size_t>(e) < saved.size() ? saved[static_cast<std::size_t>(e)] : std::string();
}

} // namespace

std::string materialNameFromField(std::string_view cp932Field)
{
    return text::cp932ToUtf8(text::trimField(cp932Field));
}

std::string trimmedForMessage(std::string_view name)
{
    // Only spaces are stripped; a name of spaces alone gives an empty string.
    const auto first = name.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = name.find_last_not_of(' ');
    return std::string(name.substr(first, last - first + 1));
}

MaterialNameTable readMaterialNames(const std::filesystem::path& path)
{
    MaterialNameTable table;
    std::error_code ec;
    // The size is needed for the count check below; an error getting it is treated like a file
    // that cannot be opened.
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
        table.status = 3;
        return table;
    }
    unsigned char head[4];
    if (!readExact(in, reinterpret_cast<char*>(head), 4)) {
        table.status = 3;
        return table;
    }
    // The count is a little-endian 32-bit integer: bytes 01 00 00 00 give 1, and a set top bit
    // gives a negative count, which status 1 catches.
    const auto count = static_cast<std::int32_t>(head[0] | (head[1] << 8) | (head[2] << 16) |
                                                 (static_cast<std::uint32_t>(head[3]) << 24));
    if (count <= 0) {
        table.status = 1;
        return table;
    }
    // A count the file cannot hold is a failed read, found before anything is allocated.
    if (static_cast<std::uintmax_t>(count) > (size - 4) / kMinRowBytes) {
        // This is reached only after the 4-byte head was read, so size - 4 cannot wrap: a 48-byte
        // file allows (48 - 4) / 22 = 2 rows, and a count of 3 ends here.
        table.status = 3;
        return table;
    }
    table.kinds.reserve(static_cast<std::size_t>(count));
    table.names.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        unsigned char k[2];
        std::string field;
        if (!readExact(in, reinterpret_cast<char*>(k), 2)) {
            table.status = 3;
            return table;
        }
        // The kind is a little-endian Int16; a value outside 0..10 stops the read with status 2,
        // and the rows already pushed are kept.
        const auto kind = static_cast<std::int16_t>(k[0] | (k[1] << 8));
        if (kind < 0 || kind > 10) {
            table.status = 2;
            return table;
        }
        if (!readCp932Field(in, kNameChars, field)) {
            table.status = 3;
            return table;
        }
        table.kinds.push_back(kind);
        // Names are kept in UTF-8, the form the list's lookups compare against.
        table.names.push_back(materialNameFromField(field));
    }
    table.status = 0;
    return table;
}

std::int32_t findMaterialFirst(const MaterialList& list, std::string_view name)
{
    // Row 0 is never searched; it is the unused slot that makes rows start at 1, so 0 can mean not
    // found.
    for (std::int32_t i = 1; i <= list.count; ++i)
        if (list.name[static_cast<std::size_t>(i)] == name)
            return i;
    return 0;
}

std::int32_t findMaterialLast(const MaterialList& list, std::string_view name)
{
    // Searching from the end means a duplicated name gives its later row, where findMaterialFirst
    // gives the earlier one.
    for (std::int32_t i = list.count; i >= 1; --i)
        if (list.name[static_cast<std::size_t>(i)] == name)
            return i;
    return 0;
}

std::int32_t appendMaterial(MaterialList& list, std::string_view name, std::int16_t kind)
{
    // A list that was never grown first gets its unused slot 0, so the first name appended takes
    // row 1.
    if (list.name.empty()) {
        list.name.assign(1, std::string());
        list.kind.assign(1, 0);
    }
    // Sizing both vectors to count + 1 before appending puts the new entry at index count + 1
    // whatever their length was: with count 3 the size becomes 4, the name lands at index 4 and 4
    // is returned.
    list.name.resize(static_cast<std::size_t>(list.count) + 1);
    list.kind.resize(static_cast<std::size_t>(list.count) + 1);
    list.name.emplace_back(name);
    list.kind.push_back(kind);
    return ++list.count;
}

int mergeMaterialFile(ModelStore& store, const std::filesystem::path& path)
{
    const MaterialNameTable table = readMaterialNames(path);
    auto& list = store.materials;
    for (std::size_t i = 0; i < table.names.size(); ++i) {
        // The lookup takes the first match, so a name already listed keeps its row and takes this
        // file's kind; a name repeated within one file is appended once, and its later occurrence
        // only changes the kind.
        const std::int32_t row = findMaterialFirst(list, table.names[i]);
        if (row > 0)
            list.kind[static_cast<std::size_t>(row)] = table.kinds[i];
        else
            appendMaterial(list, table.names[i], table.kinds[i]);
    }
    // The status comes back after merging, so a caller reports a failure while the rows read
    // before it are already in the list.
    return table.status;
}

std::filesystem::path resolveMaterialPath(const ProgramEnvironment& env, const std::string& path)
{
    const std::filesystem::path p(path);
    // An absolute path is used as given.
    return p.is_relative() ? env.programFolder / p : p;
}

void loadStandardMaterialFile(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink)
{
    const std::filesystem::path path = env.programFolder / kStandardMaterialFile;
    // The path is recorded even when the file turns out to be missing.
    store.materialFiles.standardFile = path.string();
    std::error_code ec;
    // An error while checking existence counts as a missing file: it is reported with its own code
    // and nothing is merged.
    if (!std::filesystem::exists(path, ec)) {
        sink.show(fileMessage("UK701", "標準材質データファイルが見つかりません"));
        return;
    }
    switch (mergeMaterialFile(store, path)) {
    case 1: sink.show(fileMessage("UK702", "標準材質ファイルフォーマットが異常です")); break;
    case 2: sink.show(fileMessage("UK703", "標準材質データに異常が見つかりました")); break;
    case 3: sink.show(fileMessage("UK700", "標準材質データが読み込めません")); break;
    default: break;
    }
}

void loadUserMaterialFiles(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink)
{
    loadList(store, env, sink, store.materialFiles.userFiles, store.materialFiles.userFileCount, "UK704", "UK705",
             "UK706");
}

void loadModelMaterialFiles(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink)
{
    loadList(store, env, sink, store.materialFiles.modelFiles, store.materialFiles.modelFileCount, "UK707", "UK708",
             "UK709");
}

void saveElementMaterialNames(ModelStore& store)
{
    const auto& el = store.elements;
    if (el.count <= 0)
        return;
    auto& saved = store.materialFiles.savedElementMaterialNames;
    // Indexed by element number with slot 0 unused; an element that is not live, or whose row lies
    // outside the list, keeps an empty name.
    saved.assign(static_cast<std::size_t>(el.count) + 1, std::string());
    for (std::int32_t e = 1; e <= el.count; ++e) {
        const auto k = static_cast<std::size_t>(e);
        if (el.live[k] != 1)
            continue;
        const std::int32_t m = el.material[k];
        if (m >= 1 && m <= store.materials.count)
            saved[k] = store.materials.name[static_cast<std::size_t>(m)];
    }
}

void reportMissingMaterials(ModelStore& store, MessageSink& sink)
{
    // Nothing is reported when no element is live.
    if (store.elements.count <= 0 || !anyLiveElement(store))
        return;
    // An empty list gives one general message instead of one message per name.
    if (store.materials.count <= 0) {
        sink.show({"UK713", "材質データが定義されていません", kMaterialCaption});
        return;
    }
    std::vector<std::string> missing;
    for (std::int32_t e = 1; e <= store.elements.count; ++e) {
        if (store.elements.live[static_cast<std::size_t>(e)] != 1)
            continue;
        const std::string name = savedName(store, e);
        // Each missing name is reported once, in the order its first element is met, by searching
        // the names already collected.
        if (findMaterialFirst(store.materials, name) == 0 &&
            std::find(missing.begin(), missing.end(), name) == missing.end())
            missing.push_back(name);
    }
    for (const auto& name : missing)
        sink.show({"UK714", "材質名" + trimmedForMessage(name) + "のデータが定義されていません", kMaterialCaption});
}

void remapElementMaterials(ModelStore& store)
{
    auto& el = store.elements;
    if (el.count <= 0)
        return;
    for (std::int32_t e = 1; e <= el.count; ++e) {
        const auto k = static_cast<std::size_t>(e);
        if (el.live[k] != 1)
            continue;
        const std::string name = savedName(store, e);
        std::int32_t row = findMaterialFirst(store.materials, name);
        // A name no file defines any more is appended with kind 1, so every live element ends up
        // with a valid row; the report must run first, or the appended name would be found.
        if (row == 0)
            row = appendMaterial(store.materials, name, 1);
        el.material[k] = row;
    }
    // Cleared once the rows are set, so savedName then gives an empty name for every element.
    store.materialFiles.savedElementMaterialNames.clear();
}

void loadStartupMaterialList(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink)
{
    loadStandardMaterialFile(store, env, sink);
    loadUserMaterialFiles(store, env, sink);
}

void rebuildBaseMaterialList(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink)
{
    // Emptying the model's file list first means only the standard and start-up files are loaded.
    store.materialFiles.modelFileCount = 0;
    store.materialFiles.modelFiles.clear();
    store.materials = MaterialList{};
    loadStandardMaterialFile(store, env, sink);
    loadUserMaterialFiles(store, env, sink);
}

void rebuildFullMaterialList(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink)
{
    saveElementMaterialNames(store); // the names are still in the list at this point
    // Replacing the list with an empty one makes every row be assigned again by the loads that
    // follow.
    store.materials = MaterialList{};
    loadStandardMaterialFile(store, env, sink);
    loadUserMaterialFiles(store, env, sink);
    loadModelMaterialFiles(store, env, sink);
    // This runs while the saved names are still present; the remap that follows uses them and then
    // clears them.
    reportMissingMaterials(store, sink);
    remapElementMaterials(store);
}

void newModel(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink)
{
    resetForNewModel(store, env);
    rebuildBaseMaterialList(store, env, sink);
    reportMissingMaterials(store, sink);
}

} // namespace kv::prepost
