#pragma once
// What every edit of the model works with: where it draws, reports and marks the model
// modified (EditEnv), the editing commands' messages, the table limit, and the steps that
// follow an edit (caches, field commands, results, the selection).
//
// An edit either completes or leaves the model as it was: counts are checked before anything
// changes, and an edit that would leave an element without a proper shape (ElementShape.h) is
// undone and reported. Drawing goes to the window surface of the EditEnv when there is one;
// without it the edits draw nothing.
#include "platform/draw/Surface.h"
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kv::prepost {

/// Where an edit draws, reports and marks the model modified. Every member may stay empty.
struct EditEnv {
    draw::Surface* window = nullptr;       ///< the main window's drawing area
    MessageSink* messages = nullptr;       ///< coded messages (the message box) and drawing failures
    std::function<void()> markModified;    ///< the main window's MarkModelModified; default sets the flag
    std::function<void()> beep;            ///< the system beep
    std::filesystem::path programFolder;   ///< where the solver program is looked for
    /// Paints a new element's faces on `window` in the filled display (DrawMethod 7 and
    /// above); without it a new element is drawn as its outline.
    std::function<void(ModelStore&, draw::Surface& window, std::int32_t element)> paintElementFaces;

    void show(const CodedMessage& m) const;
    void ring() const;
};

// ---- messages of the editing commands -----------------------------------------------------
namespace editmsg {
inline const CodedMessage UK160{"UK160", "節点が重複しています", "要素の作成"};
inline const CodedMessage UK150{"UK150", "要素が選ばれていません", "要素種類"};
inline const CodedMessage UK147{"UK147", "要素が選ばれていません", "要素の細分割"};
inline const CodedMessage UK906{"UK906", "グループ番号には1以上の整数を指定して下さい。", "要素の作成"};
inline const CodedMessage UK907{"UK907", "グループ番号には1以上の整数を指定して下さい。", "要素種類の変更"};
inline const CodedMessage UK156{"UK156", "鏡面が設定できません", "鏡面の設定"};
inline const CodedMessage UK157{"UK157", "回転軸が設定できません", "回転軸の設定"};
inline const CodedMessage UK158{"UK158", "回転角が設定できません", "回転角の設定"};
inline const CodedMessage UK159{"UK159", "回転角が設定できません", "回転角の設定"};
inline const CodedMessage UK105{"UK105", "近くに節点がありません", "節点の選択"};
inline const CodedMessage UK106{"UK106", "節点が複数選ばれました", "節点の選択"};
/// An edit that would make the node or element table larger than it may grow.
inline CodedMessage tooMany(const std::string& caption) { return {"UK155", "要素数または節点数が多すぎます", caption}; }
inline constexpr const char* kNoElementPicked = "要素が選ばれていません";
inline constexpr const char* kPickNodesInOrder = "節点を順番に選んで下さい";
inline constexpr const char* kCopyMoveCaption = "コピー／移動";
inline constexpr const char* kSubdivisionCaption = "要素の細分割";
} // namespace editmsg

/// The most nodes or elements an edit lets the tables hold.
inline constexpr std::int64_t kMaxTableEntries = 16'777'216;

// ---- after an edit --------------------------------------------------------------------------
/// After-edit step 1: every drawing cache flag and the symmetry image's valid flag cleared.
void clearDrawCaches(ModelStore& store);
/// After-edit step 2: the five field-evaluation commands disabled.
void disableFieldCommands(ModelStore& store);
/// After-edit step 3: ResultsValid 0, the stored results left as they are. Results that are
/// not the model's are not shown either: their display items and the force table's go
/// (withdrawResultDisplays), and when one of their layers was on, the picture is drawn again
/// as the command ends.
void clearResultsValid(ModelStore& store);
/// Steps 1, 2, 3 (clearResultsValid) and 4 (MarkModelModified).
void afterGeometryEdit(ModelStore& store, const EditEnv& env);
void markModelModified(ModelStore& store, const EditEnv& env);

// ---- the selection --------------------------------------------------------------------------
/// CancelSelection on the env's window, or only its data part without one.
void cancelEditSelection(ModelStore& store, const EditEnv& env);
/// Erases the marks of the picked nodes and sets their count to 0 (the list keeps its entries).
void dropNodePicks(ModelStore& store, const EditEnv& env);

/// Rounds a typed number to an integer, halves to even; nothing when it does not fit.
std::optional<std::int32_t> roundedInt32(double value);
std::optional<std::int16_t> roundedInt16(double value);

} // namespace kv::prepost
