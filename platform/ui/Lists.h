#pragma once
// Controls that hold rows: list box, combo box and grid. Choosing an entry from code raises
// Click (lists) or SelChange (grid) as the user's choice does.
#include "platform/ui/Control.h"

#include <string>
#include <vector>

namespace kv::ui {

enum class MultiSelect { None = 0, Simple = 1, Extended = 2 };

class ListBox : public Control {
public:
    ListBox(Form& f, std::string name, Control* container = nullptr)
        : Control(f, std::move(name), ControlKind::ListBox, container) {}
    MultiSelect multiSelect = MultiSelect::None;

    int listCount() const { return int(items_.size()); }
    const std::string& list(int i) const { return items_.at(i); }
    void setList(int i, std::string text) { items_.at(i) = std::move(text); }
    long itemData(int i) const { return data_.at(i); }
    void setItemData(int i, long v) { data_.at(i) = v; }
    /// Inserts at `at` (0-based; -1 or the count appends). The selection moves with its entries.
    void addItem(std::string text, int at = -1);
    /// Removes entry i; a removed focused entry leaves no ListIndex (-1).
    void removeItem(int i);
    void clear();

    /// The focused (single selection: the selected) entry, -1 for none.
    int listIndex() const { return index_; }
    /// Sets the focused entry (and selects it in single selection); raises Click.
    void setListIndex(int i);
    bool selected(int i) const { return sel_.at(i); }
    /// Selects or deselects an entry; raises Click. In single selection it sets ListIndex.
    void setSelected(int i, bool on);
    int selCount() const;
    int topIndex = 0;
    /// The user's click on entry i: single selection chooses it, simple multiple selection
    /// toggles it; either way it becomes ListIndex. Raises Click once.
    void clickItem(int i);

private:
    std::vector<std::string> items_;
    std::vector<long> data_;
    std::vector<bool> sel_;
    int index_ = -1;
};

enum class ComboStyle { DropDownCombo = 0, Simple = 1, DropDownList = 2 };

class ComboBox : public Control {
public:
    ComboBox(Form& f, std::string name, Control* container = nullptr)
        : Control(f, std::move(name), ControlKind::ComboBox, container) {}
    ComboStyle style = ComboStyle::DropDownCombo;

    int listCount() const { return int(items_.size()); }
    const std::string& list(int i) const { return items_.at(i); }
    void addItem(std::string text, int at = -1);
    void removeItem(int i);
    void clear();
    int listIndex() const { return index_; }
    /// Chooses an entry (-1 none); its text becomes the Text; raises Click (not Change).
    void setListIndex(int i);
    const std::string& text() const { return text_; }
    /// Edit part of a drop-down combo; raises Change when it differs.
    void setText(std::string t);
    Slot<> onChange;

private:
    std::vector<std::string> items_;
    int index_ = -1;
    std::string text_;
};

/// A grid of text cells with fixed (heading) rows and columns.
class Grid : public Control {
public:
    Grid(Form& f, std::string name, Control* container = nullptr);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    /// Resizing keeps the cells that remain.
    void setRows(int n);
    void setCols(int n);
    int fixedRows = 1, fixedCols = 1;
    double colWidth(int c) const { return colWidth_.at(c); }  ///< twips
    void setColWidth(int c, double twips) { colWidth_.at(c) = twips; }
    double rowHeight = 240;  ///< twips, every row

    const std::string& textMatrix(int r, int c) const { return cells_.at(std::size_t(r) * cols_ + c); }
    void setTextMatrix(int r, int c, std::string text) { cells_.at(std::size_t(r) * cols_ + c) = std::move(text); }
    /// The current cell; setting either raises SelChange.
    int row() const { return row_; }
    int col() const { return col_; }
    void setRow(int r);
    void setCol(int c);
    const std::string& text() const { return textMatrix(row_, col_); }
    void setText(std::string t) { setTextMatrix(row_, col_, std::move(t)); }
    /// The user's click on a cell: it becomes current (SelChange), then Click.
    void clickCell(int r, int c);
    Slot<> onSelChange;

private:
    void reshape(int rows, int cols);
    int rows_ = 2, cols_ = 2, row_ = 1, col_ = 1;
    std::vector<std::string> cells_;
    std::vector<double> colWidth_;
};

} // namespace kv::ui
