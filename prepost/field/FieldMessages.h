#pragma once
// Constants and coded messages of the field tools (field at a point, field along a line,
// flux through a cross-section).
#include "platform/draw/Color.h"
#include "prepost/model/Messages.h"

namespace kv::prepost {

/// The pre/post-processor's permeability of free space, T·m/A, and its reciprocal. They
/// differ from 4π·10⁻⁷ in the last digits; the field tools keep these so their numbers stay
/// those the tools have always shown.
inline constexpr double kFieldMu0 = 1.256637061435916e-6;
inline constexpr double kFieldInvMu0 = 795774.7154594775;

/// Captions of the three tools' messages.
inline constexpr const char* kFluxCaption = "磁束密度計算";   ///< field at a point
inline constexpr const char* kGraphCaption = "磁場分布";      ///< field along a line
inline constexpr const char* kCrossCaption = "断面磁束";      ///< cross-section flux
inline constexpr const char* kPickCaption = "節点の選択";     ///< graph-line pick sequence

/// What the field tools show while they compute from the sources alone for a model with
/// magnetised parts (its stored results are another mesh's, or it was never solved): the
/// field then lacks what the magnetised parts add. Two lines for the narrow dialogs; the
/// graph shows it on one.
inline constexpr const char* kSourcesOnlyNote = "磁化の影響を含みません\n（再計算が必要です）";
/// The note's colour, a dark red that stands out from the black texts around it.
inline constexpr draw::Color kSourcesOnlyNoteColour = draw::rgb(192, 0, 0);

namespace fieldmsg {
inline constexpr const char* kNoMomentText = "磁気モーメントが計算されていない要素があり、磁束密度を計算できません";
inline const CodedMessage UK931{"UK931", kNoMomentText, kFluxCaption};
inline const CodedMessage UK935{"UK935", "計算点が要素表面上なので、磁束密度を計算できません", kFluxCaption};
inline const CodedMessage UK193{"UK193", "分割数が異常です", kGraphCaption};
inline const CodedMessage UK194{"UK194", "始点と終点の座標が同じです", kGraphCaption};
inline const CodedMessage UK195{"UK195", "解析方向が異常です", kGraphCaption};
inline const CodedMessage UK932{"UK932", kNoMomentText, kGraphCaption};
inline const CodedMessage UK934{"UK934", "すべての計算点が要素表面上なので、磁束密度を計算できません", kGraphCaption};
/// The cross-section's own message carries no caption (the box keeps the one it shows).
inline const CodedMessage UK936{"UK936", "分割数には正の数を指定して下さい", ""};
/// The cross-section refuses points inside elements without a moment, as the other tools do.
inline const CodedMessage UK933{"UK933", kNoMomentText, kCrossCaption};
/// A cross-section with some whole triangles on element faces cannot be integrated.
inline const CodedMessage UK940{"UK940", "断面の一部が要素表面上なので、磁束密度を計算できません", kCrossCaption};

/// The field library cannot be loaded or has no entry; the text is the same for every tool.
inline constexpr const char* kLibraryMissingText = "磁場計算ライブラリ(libHestor40.so)を読み込めません";
/// Numbers typed that are not finite, or too large to compute with.
inline constexpr const char* kBadInputText = "入力された数値が大きすぎます";
/// The model cannot be handed to the library, or the field came back not finite.
inline constexpr const char* kNotComputableText = "モデルのデータに異常があり、磁場を計算できません";

inline CodedMessage libraryMissing(const char* caption) { return {"UK941", kLibraryMissingText, caption}; }
inline CodedMessage badInput(const char* caption) { return {"UK938", kBadInputText, caption}; }
inline CodedMessage notComputable(const char* caption) { return {"UK939", kNotComputableText, caption}; }

// The graph-line pick sequence.
inline const CodedMessage UK183{"UK183", "近くに節点がありません", kPickCaption};
inline const CodedMessage UK184{"UK184", "節点が複数選ばれました", kPickCaption};
inline const CodedMessage UK191{"UK191", "グラフの始点と終点が同じです", kPickCaption};
inline const CodedMessage UK192{"UK192", "解析方向が定義できません", kPickCaption};
} // namespace fieldmsg

} // namespace kv::prepost
