// The Qt host's widgets: each kind of control made as one kind of widget, and the forms'
// state (controls, menus, toolbars, lists, grids, colours, the window itself) copied into them.
#include "platform/qt/QtHostWindow.h"

#include "platform/io/AtomicFile.h"
#include "platform/qt/QtSurfaces.h"
#include "platform/qt/QtTranslations.h"
#include "platform/text/LineBreaks.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UserInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <sstream>

namespace kv::qt {

using namespace detail;

namespace detail {

// Both Windows line ends (CR LF) and lone CRs become LF, so "a\r\nb\rc" shows as the three lines
// "a", "b" and "c". CR LF is replaced first; otherwise each CR LF would turn into two LFs and an
// empty line.
QString displayText(const std::string& s)
{
    QString t = qs(s);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace('\r', '\n');
    return t;
}

// Hands text::wrapLines the width and a measure that gives each piece's horizontal advance in this
// font, then joins the returned lines with LF. The label then shows these lines as they are,
// instead of using Qt's own word wrapping.
QString wrappedText(const std::string& s, const QFont& font, int width)
{
    const QFontMetrics fm(font);
    // Pieces arrive as string_views of UTF-8, so the QString is built from their data and length
    // rather than relying on a terminating zero.
    const std::vector<std::string> lines = text::wrapLines(s, width, [&fm](std::string_view piece) {
        return double(fm.horizontalAdvance(QString::fromUtf8(piece.data(), qsizetype(piece.size()))));
    });
    QStringList out;
    for (const std::string& line : lines)
        out << qs(line);
    return out.join('\n');
}

} // namespace detail

namespace {

// Maps the model's pointer kinds onto Qt cursor shapes. Any kind not listed here, Default among
// them, falls back to the arrow.
Qt::CursorShape cursorOf(ui::MousePointer p)
{
    using P = ui::MousePointer;
    switch (p) {
    case P::Cross: return Qt::CrossCursor;
    case P::IBeam: return Qt::IBeamCursor;
    case P::SizeNESW: return Qt::SizeBDiagCursor;
    case P::SizeNS: return Qt::SizeVerCursor;
    case P::SizeNWSE: return Qt::SizeFDiagCursor;
    case P::SizeWE: return Qt::SizeHorCursor;
    case P::UpArrow: return Qt::UpArrowCursor;
    case P::Hourglass: return Qt::WaitCursor;
    case P::NoDrop: return Qt::ForbiddenCursor;
    case P::ArrowHourglass: return Qt::BusyCursor;
    case P::ArrowQuestion: return Qt::WhatsThisCursor;
    case P::SizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// Default clears the widget's own cursor so that it inherits its parent's, instead of forcing the
// arrow onto it.
void applyCursor(QWidget* w, ui::MousePointer p)
{
    if (p == ui::MousePointer::Default)
        w->unsetCursor();
    else
        w->setCursor(cursorOf(p));
}

// An empty model image becomes a null QImage, so toQImage is only called on real pictures.
QImage pictureImage(const draw::Image& i) { return i.isNull() ? QImage() : toQImage(i); }

// Builds a string from each menu's address, index and separator mark, followed by its items'
// signatures, recursively, inside brackets. A change of node, index, separator status or nesting
// changes the string; captions and states are left out. syncMenus therefore rebuilds the menu bar
// only for structural changes and copies the rest on every pass.
std::string menuSignature(const ui::Menu& m)
{
    std::ostringstream s;
    s << &m << m.index << (m.isSeparator() ? "-" : "") << '[';
    for (const ui::Menu* i : m.items())
        s << menuSignature(*i);
    s << ']';
    return s.str();
}

// Records only what rebuildToolbar turns into actions: each button's key, style, image key and
// width. Enabled, visible, value and tooltip are left out, so changing them never causes a
// rebuild; syncToolbar copies them on every pass.
std::string toolbarSignature(const ui::Toolbar& t)
{
    std::ostringstream s;
    for (const ui::ToolButton& b : t.buttons())
        s << b.key << int(b.style) << b.imageKey << b.width << ';';
    return s.str();
}

// A control whose container already has a widget is placed inside that widget. A control with no
// container, or whose container has no widget yet, goes on the client area, so containers must be
// made before their contents if they are to nest.
QWidget* parentWidget(QtHost::Window& win, const ui::Control& c)
{
    if (c.container()) {
        auto it = win.widgets.find(c.container());
        if (it != win.widgets.end())
            return it->second;
    }
    return win.client;
}

} // namespace

namespace detail {

// Creates the widget for one control under its parent and connects the widget's user signals to
// the model's click or change methods. It also registers the widget in controlOf, with the window
// as its event filter. Every handler runs through guarded with host.syncAll() as the follow-up, so
// each user action ends with a sync. Timers get a QTimer in win.timers and return nullptr, so
// callers must allow a null result.
QWidget* makeWidget(QtHost::Window& win, ui::Control& c)
{
    QWidget* parent = parentWidget(win, c);
    QtHost& host = win.host;
    QWidget* w = nullptr;
    // The handlers below capture the control (and the host, through this lambda) by reference, so
    // both must outlive the widget whose signals call them.
    auto after = [&host] { host.syncAll(); };
    switch (c.kind()) {
    case ui::ControlKind::Label: w = new QLabel(parent); break;
    case ui::ControlKind::TextBox: {
        auto* e = new QLineEdit(parent);
        auto& box = static_cast<ui::TextBox&>(c);
        // textEdited fires only for the user's typing, not for setText, so text that syncControl
        // sets is not written back to the model.
        QObject::connect(e, &QLineEdit::textEdited, e, [&box, after](const QString& t) {
            guarded(after, [&] { box.setText(t.toStdString()); });
        });
        w = e;
        break;
    }
    case ui::ControlKind::CommandButton: {
        auto* b = new QPushButton(parent);
        // Without this, a focused push button could become the default and take Enter. Only the
        // model's isDefault flag, copied in syncControl, makes a button the default.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, [&c, after] {
            guarded(after, [&] { ui::click(c); });
        });
        w = b;
        break;
    }
    case ui::ControlKind::CheckBox: {
        auto* b = new QCheckBox(parent);
        QObject::connect(b, &QCheckBox::clicked, b, [&c, after] {
            guarded(after, [&] { ui::click(c); });
        });
        w = b;
        break;
    }
    case ui::ControlKind::OptionButton: {
        auto* b = new QRadioButton(parent);
        // Qt would otherwise make all radio buttons under one parent exclusive by itself. Here the
        // checked state comes back only from the model, through syncControl.
        b->setAutoExclusive(false);  // the model groups options by container
        QObject::connect(b, &QRadioButton::clicked, b, [&c, after] {
            guarded(after, [&] { ui::click(c); });
        });
        w = b;
        break;
    }
    case ui::ControlKind::Frame: w = new QGroupBox(parent); break;
    case ui::ControlKind::ListBox: {
        auto* l = new QListWidget(parent);
        auto& lst = static_cast<ui::ListBox&>(c);
        // None maps to SingleSelection, Simple to MultiSelection (each click toggles an item), and
        // any other style to ExtendedSelection (Shift and Ctrl ranges).
        l->setSelectionMode(lst.multiSelect == ui::MultiSelect::None     ? QAbstractItemView::SingleSelection
                            : lst.multiSelect == ui::MultiSelect::Simple ? QAbstractItemView::MultiSelection
                                                                         : QAbstractItemView::ExtendedSelection);
        // A single-select list reports its new current row, which also covers keyboard moves. A
        // multi-select list reports each pressed item instead, because there the current row does
        // not tell which item was toggled. Rows set by syncControl run under a signal blocker, so
        // they do not come back here.
        if (lst.multiSelect == ui::MultiSelect::None)
            QObject::connect(l, &QListWidget::currentRowChanged, l, [&lst, after](int row) {
                guarded(after, [&] { lst.clickItem(row); });
            });
        else
            QObject::connect(l, &QListWidget::itemPressed, l, [&lst, l, after](QListWidgetItem* item) {
                guarded(after, [&] { lst.clickItem(l->row(item)); });
            });
        w = l;
        break;
    }
    case ui::ControlKind::ComboBox: {
        auto* b = new QComboBox(parent);
        auto& cbo = static_cast<ui::ComboBox&>(c);
        // Only the DropDownList style is read-only. The other styles get an editable line whose
        // typing goes to the model's text.
        b->setEditable(cbo.style != ui::ComboStyle::DropDownList);
        // activated fires only for the user's choice, not for the setCurrentIndex call in
        // syncControl.
        QObject::connect(b, &QComboBox::activated, b, [&cbo, after](int i) {
            guarded(after, [&] { cbo.setListIndex(i); });
        });
        if (b->isEditable())
            QObject::connect(b->lineEdit(), &QLineEdit::textEdited, b, [&cbo, after](const QString& t) {
                guarded(after, [&] { cbo.setText(t.toStdString()); });
            });
        w = b;
        break;
    }
    case ui::ControlKind::HScrollBar:
    case ui::ControlKind::VScrollBar: {
        auto& bar = static_cast<ui::ScrollBar&>(c);
        auto* s = new QScrollBar(bar.isVertical() ? Qt::Vertical : Qt::Horizontal, parent);
        QObject::connect(s, &QScrollBar::actionTriggered, s, [&bar, s, after](int action) {
            // The slider position already holds the outcome of the action.
            guarded(after, [&] {
                // Dragging reports each thumb position through trackThumb, while arrow and page
                // actions set the value at once. The value a drag ends on is committed by
                // sliderReleased below.
                if (action == QAbstractSlider::SliderMove)
                    bar.trackThumb(s->sliderPosition());
                else if (action != QAbstractSlider::SliderNoAction)
                    bar.setValue(s->sliderPosition());
            });
        });
        // Ending a drag commits the thumb's last position as the scroll bar's value.
        QObject::connect(s, &QScrollBar::sliderReleased, s, [&bar, s, after] {
            guarded(after, [&] { bar.setValue(s->sliderPosition()); });
        });
        w = s;
        break;
    }
    case ui::ControlKind::UpDown: {
        auto& upd = static_cast<ui::UpDown&>(c);
        // The up-down control is a plain widget holding two arrow buttons, stacked with no margins
        // or spacing. Both buttons expand, so each takes half of the control's height.
        auto* box = new QWidget(parent);
        auto* lay = new QVBoxLayout(box);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        auto* up = new QToolButton(box);
        auto* down = new QToolButton(box);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        for (QToolButton* t : {up, down}) {
            t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            lay->addWidget(t);
        }
        // The box is the connection's context, so these connections end when the whole control is
        // deleted.
        QObject::connect(up, &QToolButton::clicked, box, [&upd, after] {
            guarded(after, [&] { upd.clickUp(); });
        });
        QObject::connect(down, &QToolButton::clicked, box, [&upd, after] {
            guarded(after, [&] { upd.clickDown(); });
        });
        w = box;
        break;
    }
    case ui::ControlKind::PictureBox: {
        auto& pic = static_cast<ui::PictureBox&>(c);
        // A picture box draws into its own raster surface, created at the model's client size with
        // its back colour. On each paint the view reads the surface's image through the callback,
        // and it passes its new size to the surface when resized.
        auto* v = new SurfaceView(parent);
        v->setFrameStyle(pic.border ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
        v->setLineWidth(2);  // the 2-pixel border the model's client size allows for
        pic.setSurface(std::make_unique<RasterSurface>(pic.clientWidthPx(), pic.clientHeightPx(), pic.backColor));
        v->image = [&pic]() -> const QImage* {
            // When the control's surface is not a RasterSurface, the view is given nullptr.
            auto* r = dynamic_cast<RasterSurface*>(&pic.surface());
            return r ? &r->image() : nullptr;
        };
        v->resized = [&pic](int wpx, int hpx) { pic.surface().resizePx(wpx, hpx); };
        // The window is captured by pointer, and the view itself too, so that forwardMouse can
        // measure positions against the view's contents rectangle.
        QtHost::Window* wp = &win;
        v->mouse = [wp, &c, v, after](QEvent::Type t, QMouseEvent* e) {
            guarded(after, [&] { wp->forwardMouse(&c, t, e, v); });
        };
        w = v;
        break;
    }
    case ui::ControlKind::Image: {
        auto* l = new QLabel(parent);
        w = l;
        break;
    }
    case ui::ControlKind::Shape: {
        auto* s = new ShapeView(parent);
        s->shape = static_cast<ui::Shape*>(&c);
        w = s;
        break;
    }
    case ui::ControlKind::Grid: {
        auto* t = new QTableWidget(parent);
        // Headers are hidden. Fixed rows and columns are shown as ordinary cells with the grey
        // background that syncGrid gives them.
        t->horizontalHeader()->hide();
        t->verticalHeader()->hide();
        // Rows and columns take the sizes the grid gives them, not the style's minimum.
        t->horizontalHeader()->setMinimumSectionSize(1);
        t->verticalHeader()->setMinimumSectionSize(1);
        // Cells cannot be edited in place; their text comes only from the model's textMatrix,
        // copied in syncGrid.
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        auto& grd = static_cast<ui::Grid&>(c);
        QObject::connect(t, &QTableWidget::cellClicked, t, [&grd, after](int r, int col) {
            guarded(after, [&] { grd.clickCell(r, col); });
        });
        w = t;
        break;
    }
    case ui::ControlKind::Toolbar: {
        auto* t = new QToolBar(parent);
        // The bar stays where the form's layout puts it; the user can neither move it nor float it
        // off the window.
        t->setMovable(false);
        t->setFloatable(false);
        t->setIconSize(QSize(16, 16));
        // Opaque, as a docked bar is: the form's picture under it must not show through.
        t->setAutoFillBackground(true);
        w = t;
        break;
    }
    case ui::ControlKind::Timer: {
        auto& timer = static_cast<ui::Timer&>(c);
        // A timer has no widget. Its QTimer is parented to the client area, so it is deleted along
        // with it, and it gets no event filter and no entry in controlOf.
        auto* q = new QTimer(win.client);
        QObject::connect(q, &QTimer::timeout, q, [&timer, after] { guarded(after, [&] { ui::fire(timer.onTimer); }); });
        // Registering the timer here is what stops syncWindow's creation loop from making a second
        // QTimer for the same timer; syncWindow also starts and stops it from this map.
        win.timers[&timer] = q;
        return nullptr;
    }
    }
    // The filter lets the window see keys, focus and mouse events on the widget. controlOf maps
    // the widget back to its control, both in eventFilter and when finding a drop target.
    w->installEventFilter(&win);
    win.controlOf[w] = &c;
    return w;
}

} // namespace detail

namespace {

// Clears the bar's actions and adds one entry per model button: a separator, a fixed-width spacer
// for a placeholder, or an action with caption, icon, tips and a checkable state. Each action
// stores its button's address, which syncToolbar reads back. These addresses are used until the
// next rebuild, which happens when toolbarSignature changes.
void rebuildToolbar(QtHost::Window& win, ui::Toolbar& bar, QToolBar* t)
{
    // Keep controls placed on the toolbar; only the actions are rebuilt.
    t->clear();
    for (ui::ToolButton& b : bar.buttons()) {
        switch (b.style) {
        case ui::ToolButtonStyle::Separator: t->addSeparator(); break;
        case ui::ToolButtonStyle::Placeholder: {
            auto* spacer = new QWidget(t);
            spacer->setFixedWidth(px(b.width));
            t->addWidget(spacer);
            break;
        }
        default: {
            QAction* a = t->addAction(qs(b.caption));
            // The icon is looked up under the button's image key, or under its own key when no
            // image key is set. When no image is found, the action has no icon.
            if (const draw::Image* im = bar.imageList.find(b.imageKey.empty() ? b.key : b.imageKey))
                a->setIcon(QIcon(QPixmap::fromImage(toQImage(*im))));
            a->setToolTip(qs(b.toolTipText));
            a->setStatusTip(qs(b.description));
            a->setCheckable(b.style == ui::ToolButtonStyle::Check);
            // The button's address is stored in the action so syncToolbar can find it without a
            // map. Separators and spacers carry no data, and syncToolbar skips them as null.
            a->setData(QVariant::fromValue<void*>(&b));
            QtHost* host = &win.host;
            QObject::connect(a, &QAction::triggered, t, [&bar, &b, host] {
                guarded([host] { host->syncAll(); }, [&] { bar.clickButton(b); });
            });
            break;
        }
        }
    }
}

// On every pass, after any rebuild, copies each button's enabled, visible, checked and tooltip
// state into the action that carries its address.
void syncToolbar(ui::Toolbar& bar, QToolBar* t)
{
    for (QAction* a : t->actions()) {
        auto* b = static_cast<ui::ToolButton*>(a->data().value<void*>());
        if (!b)
            continue;
        a->setEnabled(b->enabled);
        a->setVisible(b->visible);
        // setChecked is ignored on an action that is not checkable, so b->value only shows on
        // Check buttons.
        a->setChecked(b->value);
        a->setToolTip(qs(b->toolTipText));
    }
}

// Walks a menu's items recursively. Each separator becomes a separator, each item with children a
// submenu, and every other item a plain action. Each item's action is recorded in win.actions, so
// that syncMenus can later copy captions and states into it.
void addMenuItems(QtHost::Window& win, QMenu* qm, ui::Menu& m)
{
    for (ui::Menu* item : m.items()) {
        if (item->isSeparator()) {
            win.actions[item] = qm->addSeparator();
        } else if (!item->items().empty()) {
            QMenu* sub = qm->addMenu(qs(item->caption));
            win.actions[item] = sub->menuAction();
            QtHost* host = &win.host;
            // aboutToShow fires as the submenu opens, so the item's choose() can change the items
            // first, and syncAll copies those changes before the menu shows.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [item, host] {
                guarded([host] { host->syncAll(); }, [&] { item->choose(); });
            });
            addMenuItems(win, sub, *item);
        } else {
            QAction* a = qm->addAction(qs(item->caption));
            if (!item->shortcut.empty())
                a->setShortcut(QKeySequence(qs(item->shortcut)));
            // The shortcut works anywhere in this window, but not in the application's other
            // windows.
            a->setShortcutContext(Qt::WindowShortcut);
            QtHost* host = &win.host;
            QObject::connect(a, &QAction::triggered, qm, [item, host] {
                guarded([host] { host->syncAll(); }, [&] { item->choose(); });
            });
            win.actions[item] = a;
        }
    }
}

// Empties the menu bar and win.actions, then rebuilds both from the form's top-level menus. Every
// action is recreated. The bar is hidden when there are no menus, and syncWindow counts the bar's
// height only while it is visible.
void rebuildMenus(QtHost::Window& win)
{
    QMenuBar* bar = win.main->menuBar();
    bar->clear();
    win.actions.clear();
    for (ui::Menu* m : win.form.menus()) {
        QMenu* qm = bar->addMenu(qs(m->caption));
        win.actions[m] = qm->menuAction();
        QtHost* host = &win.host;
        QObject::connect(qm, &QMenu::aboutToShow, qm, [m, host] {
            guarded([host] { host->syncAll(); }, [&] { m->choose(); });
        });
        addMenuItems(win, qm, *m);
    }
    bar->setVisible(!win.form.menus().empty());
}

// Rebuilds the menus only when the combined signature of all top-level menus has changed. On every
// pass it then copies each item's caption, checked, enabled and visible state into its action.
void syncMenus(QtHost::Window& win)
{
    std::string sig;
    for (const ui::Menu* m : win.form.menus())
        sig += menuSignature(*m);
    if (sig != win.menuSig) {
        win.menuSig = sig;
        rebuildMenus(win);
    }
    for (auto& [m, a] : win.actions) {
        if (a->text() != qs(m->caption) && !m->isSeparator())
            a->setText(qs(m->caption));
        // An action becomes checkable the first time its item is checked, and stays checkable
        // afterwards. Clearing the check later therefore shows an unchecked mark rather than being
        // ignored.
        a->setCheckable(m->checked || a->isCheckable());
        a->setChecked(m->checked);
        a->setEnabled(m->enabled);
        a->setVisible(m->visible);
    }
}

// Refills the list only when the count or any item's text differs, so an unchanged list keeps its
// items and scroll position. For widget items "a", "b" against model items "a", "c", the loop
// stops at row 1 and the list is cleared and refilled. Selection and the current row are copied on
// every pass.
void syncListBox(ui::ListBox& lst, QListWidget* l)
{
    bool same = l->count() == lst.listCount();
    for (int i = 0; same && i < l->count(); ++i)
        same = l->item(i)->text() == qs(lst.list(i));
    if (!same) {
        l->clear();
        for (int i = 0; i < lst.listCount(); ++i)
            l->addItem(qs(lst.list(i)));
    }
    for (int i = 0; i < l->count(); ++i)
        l->item(i)->setSelected(lst.selected(i));
    if (l->currentRow() != lst.listIndex())
        l->setCurrentRow(lst.listIndex(), QItemSelectionModel::NoUpdate);
}

// Sizes the table to the model's rows and columns and applies the model's column widths and row
// height. Missing cells are created as needed, and text is set only where it differs. With
// fixedRows 1 and fixedCols 1, row 0 and column 0 get the grey background, and every other cell is
// reset to the default brush.
void syncGrid(ui::Grid& g, QTableWidget* t)
{
    if (t->rowCount() != g.rows())
        t->setRowCount(g.rows());
    if (t->columnCount() != g.cols())
        t->setColumnCount(g.cols());
    for (int c = 0; c < g.cols(); ++c)
        if (t->columnWidth(c) != px(g.colWidth(c)))
            t->setColumnWidth(c, px(g.colWidth(c)));
    for (int r = 0; r < g.rows(); ++r) {
        if (t->rowHeight(r) != px(g.rowHeight))
            t->setRowHeight(r, px(g.rowHeight));
        for (int c = 0; c < g.cols(); ++c) {
            QTableWidgetItem* item = t->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                t->setItem(r, c, item);
            }
            const QString text = qs(g.textMatrix(r, c));
            if (item->text() != text)
                item->setText(text);
            const bool fixed = r < g.fixedRows || c < g.fixedCols;
            item->setBackground(fixed ? QBrush(QColor(224, 224, 224)) : QBrush());
        }
    }
    if (t->currentRow() != g.row() || t->currentColumn() != g.col())
        t->setCurrentCell(g.row(), g.col());
}

// A foreground colour goes to the WindowText, Text and ButtonText roles, so it reaches labels,
// edits and buttons alike. The background goes to the Window role, which is painted only where
// autoFillBackground is on. An absent colour leaves its roles as they were.
void setPalette(QWidget* w, std::optional<draw::Color> fore, std::optional<draw::Color> back)
{
    QPalette pal = w->palette();
    if (fore) {
        pal.setColor(QPalette::WindowText, toQColor(*fore));
        pal.setColor(QPalette::Text, toQColor(*fore));
        pal.setColor(QPalette::ButtonText, toQColor(*fore));
    }
    if (back)
        pal.setColor(QPalette::Window, toQColor(*back));
    w->setPalette(pal);
}

// Copies one control's model state into its widget: first the common properties (geometry,
// visibility, enabled, tooltip, font, cursor), then what is specific to its kind. Most properties
// are compared before being set, so a pass over an unchanged control sets little or nothing.
void syncControl(QtHost::Window& win, ui::Control& c, QWidget* w)
{
    // Setters such as setCurrentIndex, setCurrentRow and setValue would otherwise emit the signals
    // that makeWidget connected, writing back to the model and syncing again. Only w's own signals
    // are blocked, not those of its child widgets.
    const QSignalBlocker block(w);
    // A control aligned to the top of the form spans it.
    QRect r(px(c.left), px(c.top), std::max(1, px(c.width)), std::max(1, px(c.height)));
    // The rectangle keeps a width and height of at least one pixel, and it is applied only when it
    // differs from the widget's geometry.
    if (w->geometry() != r)
        w->setGeometry(r);
    // isVisibleTo(parent) reads the widget's own flag, which holds even before the window is
    // shown, so a control is not shown again on every pass while its window is still hidden.
    if (w->isVisibleTo(w->parentWidget()) != c.visible)
        w->setVisible(c.visible);
    if (w->isEnabled() != c.enabled)
        w->setEnabled(c.enabled);
    if (w->toolTip() != qs(c.toolTipText))
        w->setToolTip(qs(c.toolTipText));
    const QFont font = toQFont(c.font);
    if (w->font() != font)
        w->setFont(font);
    applyCursor(w, c.mousePointer);

    switch (c.kind()) {
    case ui::ControlKind::Label: {
        auto& l = static_cast<ui::Label&>(c);
        auto* q = static_cast<QLabel*>(w);
        // Plain text, so a caption containing angle brackets is not read as rich text.
        q->setTextFormat(Qt::PlainText);
        q->setAlignment((l.alignment == ui::Alignment::Right    ? Qt::AlignRight
                         : l.alignment == ui::Alignment::Center ? Qt::AlignHCenter
                                                                : Qt::AlignLeft) |
                        Qt::AlignTop);
        q->setFrameStyle(l.border ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
        // A framed label would keep half an 'x' clear inside its frame on the side it is
        // aligned to and on the top, which pushes a line's foot under the lower edge of a
        // one-line box: it keeps a little less, enough to set the text off the frame.
        q->setIndent(l.border ? kBoxPaddingPx : -1);
        // A wrapping label breaks its text between words (Japanese has no blanks to tell
        // them), so the label shows the lines it is given.
        q->setWordWrap(false);
        // The wrap width is the contents rectangle, inside the frame and indent. It is measured
        // after the geometry and font above have been applied, so it reflects this pass's size.
        const QString text =
            l.wordWrap ? wrappedText(l.caption, q->font(), q->contentsRect().width()) : displayText(l.caption);
        if (q->text() != text)
            q->setText(text);
        q->setAutoFillBackground(l.backStyle == ui::BackStyle::Opaque);
        setPalette(q, l.foreColor, l.backColor);
        // An auto-sized label takes the size Qt computes for its text and writes it back to the
        // model in twips, as pixels × twipsPerPixel. The next pass then finds the geometry already
        // matching.
        if (l.autoSize) {
            q->adjustSize();
            l.width = q->width() * twipsPerPixel;
            l.height = q->height() * twipsPerPixel;
        }
        break;
    }
    case ui::ControlKind::TextBox: {
        auto& t = static_cast<ui::TextBox&>(c);
        auto* q = static_cast<QLineEdit*>(w);
        if (q->text() != qs(t.text())) {
            q->setText(qs(t.text()));
            // A text set by the program shows from its start, as on Windows (a long or
            // blank-padded text would otherwise show only its end).
            if (!q->hasFocus())
                q->setCursorPosition(0);
        }
        q->setReadOnly(t.locked);
        q->setFrame(t.border);
        q->setAlignment(t.alignment == ui::Alignment::Right    ? Qt::AlignRight
                        : t.alignment == ui::Alignment::Center ? Qt::AlignHCenter
                                                               : Qt::AlignLeft);
        // A borderless text box fills its own background so that the model's colours show; a
        // framed one keeps the style's look.
        if (!t.border) {
            q->setAutoFillBackground(true);
            setPalette(q, t.foreColor, t.backColor);
        }
        break;
    }
    case ui::ControlKind::CommandButton: {
        auto& b = static_cast<ui::CommandButton&>(c);
        auto* q = static_cast<QPushButton*>(w);
        if (q->text() != qs(b.caption))
            q->setText(qs(b.caption));
        q->setDefault(b.isDefault);
        // The picture is applied only while the button has no icon yet, and at the picture's own
        // size in pixels.
        if (b.style == ui::ButtonStyle::Graphical && !b.picture.isNull() && q->icon().isNull()) {
            q->setIcon(QIcon(QPixmap::fromImage(toQImage(b.picture))));
            q->setIconSize(QSize(b.picture.width, b.picture.height));
        }
        break;
    }
    case ui::ControlKind::CheckBox: {
        auto& b = static_cast<ui::CheckBox&>(c);
        auto* q = static_cast<QCheckBox*>(w);
        if (q->text() != qs(b.caption))
            q->setText(qs(b.caption));
        // Model values are 0 for unchecked, 1 for checked and 2 for partly checked. The box is
        // tristate only while the value is 2.
        q->setTristate(b.value() == 2);
        q->setCheckState(b.value() == 1 ? Qt::Checked : b.value() == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        setPalette(q, b.foreColor, std::nullopt);
        break;
    }
    case ui::ControlKind::OptionButton: {
        auto& b = static_cast<ui::OptionButton&>(c);
        auto* q = static_cast<QRadioButton*>(w);
        if (q->text() != qs(b.caption))
            q->setText(qs(b.caption));
        q->setChecked(b.value());
        setPalette(q, b.foreColor, std::nullopt);
        break;
    }
    case ui::ControlKind::Frame: {
        auto& f = static_cast<ui::Frame&>(c);
        auto* q = static_cast<QGroupBox*>(w);
        if (q->title() != qs(f.caption))
            q->setTitle(qs(f.caption));
        break;
    }
    case ui::ControlKind::ListBox: syncListBox(static_cast<ui::ListBox&>(c), static_cast<QListWidget*>(w)); break;
    case ui::ControlKind::ComboBox: {
        auto& cbo = static_cast<ui::ComboBox&>(c);
        auto* q = static_cast<QComboBox*>(w);
        // Same comparison as syncListBox: the items are replaced only when the count or any text
        // differs.
        bool same = q->count() == cbo.listCount();
        for (int i = 0; same && i < q->count(); ++i)
            same = q->itemText(i) == qs(cbo.list(i));
        if (!same) {
            q->clear();
            for (int i = 0; i < cbo.listCount(); ++i)
                q->addItem(qs(cbo.list(i)));
        }
        // A model index of -1 leaves no item selected in the combo box.
        if (q->currentIndex() != cbo.listIndex())
            q->setCurrentIndex(cbo.listIndex());
        // The edit text is set after the index, because setCurrentIndex replaces the edit text
        // with the chosen item's text.
        if (q->isEditable() && q->currentText() != qs(cbo.text()))
            q->setEditText(qs(cbo.text()));
        break;
    }
    case ui::ControlKind::HScrollBar:
    case ui::ControlKind::VScrollBar: {
        auto& bar = static_cast<ui::ScrollBar&>(c);
        auto* q = static_cast<QScrollBar*>(w);
        // The model allows min > max for a reversed bar, which Qt's range does not. The range is
        // therefore ordered, and both appearance and controls are inverted. With min 100 and max
        // 0, the range becomes 0 to 100, inverted.
        q->setRange(std::min(bar.min, bar.max), std::max(bar.min, bar.max));
        q->setInvertedAppearance(bar.min > bar.max);
        q->setInvertedControls(bar.min > bar.max);
        q->setSingleStep(bar.smallChange);
        q->setPageStep(bar.largeChange);
        // While the user holds the thumb, the model's value is not pushed back, so the drag is not
        // overridden.
        if (!q->isSliderDown())
            q->setValue(bar.value());
        break;
    }
    case ui::ControlKind::PictureBox: {
        auto& pic = static_cast<ui::PictureBox&>(c);
        auto* v = static_cast<SurfaceView*>(w);
        v->setFrameStyle(pic.border ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
        pic.surface();  // follows a size set by code
        v->update();
        break;
    }
    case ui::ControlKind::Image: {
        auto& im = static_cast<ui::ImageBox&>(c);
        auto* q = static_cast<QLabel*>(w);
        // The pixmap is set only while the label has none.
        if (!im.picture.isNull() && q->pixmap().isNull())
            q->setPixmap(QPixmap::fromImage(pictureImage(im.picture)));
        q->setScaledContents(im.stretch);
        q->setFrameStyle(im.border ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
        break;
    }
    // The shape view repaints from the shape pointer that makeWidget gave it.
    case ui::ControlKind::Shape: w->update(); break;
    case ui::ControlKind::Grid: syncGrid(static_cast<ui::Grid&>(c), static_cast<QTableWidget*>(w)); break;
    case ui::ControlKind::Toolbar: {
        auto& bar = static_cast<ui::Toolbar&>(c);
        auto* t = static_cast<QToolBar*>(w);
        const std::string sig = toolbarSignature(bar);
        // The first sync of a toolbar finds an empty stored signature, so a bar with any buttons
        // is built on that first pass.
        if (win.toolbarSig[&bar] != sig) {
            win.toolbarSig[&bar] = sig;
            rebuildToolbar(win, bar, t);
        }
        syncToolbar(bar, t);
        break;
    }
    default: break;
    }
}

} // namespace

namespace detail {

// Does nothing when the window has no main widget. Otherwise it copies the form into its window:
// title, client size, position and cursor; then docking, widgets for newly added controls, menus,
// every control, timers and focus; and finally repaints the client. New widgets are made before
// controls are synced, so they get their state in the same pass. alignDocked runs first, so
// positions moved by docking are copied too.
void syncWindow(QtHost::Window& win)
{
    ui::Form& f = win.form;
    if (!win.main)
        return;
    if (win.main->windowTitle() != qs(f.caption))
        win.main->setWindowTitle(qs(f.caption));
    // Size and position set by code; the user's resizing has already reached the form.
    const QSize client(f.clientWidthPx(), f.clientHeightPx());
    // The size is compared with the last size this function applied, not with the window's actual
    // size, so a resize by the user that has already reached the form does not trigger a resize
    // here.
    if (client != win.clientPx) {
        win.clientPx = client;
        // The window is the client area and the menu bar above it. (The client widget's own
        // size is not to be trusted here: before the window is first shown it has not been
        // laid out yet.)
        const QMenuBar* bar = win.main->menuBar();
        const QSize outer(client.width(), client.height() + (bar->isVisibleTo(win.main) ? bar->sizeHint().height() : 0));
        // A window whose minimum equals its maximum is fixed-size; a plain resize would be held to
        // the old size, so it gets a new fixed size instead.
        if (win.main->minimumSize() == win.main->maximumSize())
            win.main->setFixedSize(outer);
        else
            win.main->resize(outer);
    }
    const QPoint position(px(f.left), px(f.top));
    // Like the size, the position is compared with the last position applied.
    if (position != win.positionPx) {
        win.positionPx = position;
        win.main->move(position);
    }
    applyCursor(win.client, f.mousePointer);
    f.alignDocked();  // a docked bar shown or hidden by code moves the others
    for (ui::Control* c : f.controls())  // controls added while the form is loaded
        if (!win.widgets.count(c) && !(c->kind() == ui::ControlKind::Timer && win.timers.count(static_cast<ui::Timer*>(c))))
            if (QWidget* widget = makeWidget(win, *c)) {
                // Only real widgets are stored here. makeWidget registers a timer in win.timers
                // instead, which the test above checks so that no second QTimer is made.
                win.widgets[c] = widget;
                widget->show();
            }
    syncMenus(win);
    for (ui::Control* c : f.controls()) {
        auto it = win.widgets.find(c);
        if (it != win.widgets.end())
            syncControl(win, *c, it->second);
    }
    for (auto& [t, q] : win.timers) {
        // A timer runs only while it is enabled with a positive interval. An interval of zero
        // stops it, rather than letting the QTimer fire on every pass of the event loop.
        const bool run = t->isEnabled() && t->interval() > 0;
        if (q->interval() != t->interval())
            q->setInterval(t->interval());
        if (run != q->isActive())
            run ? q->start() : q->stop();
    }
    // Focus is moved only when the model's active control has changed since the last pass, so
    // focus moves the user makes are not undone by every sync. The widget is focused only once the
    // window is visible.
    if (f.activeControl() != win.lastFocus) {
        win.lastFocus = f.activeControl();
        auto it = win.widgets.find(win.lastFocus);
        if (it != win.widgets.end() && win.main->isVisible())
            it->second->setFocus(Qt::OtherFocusReason);
    }
    win.client->update();
}

} // namespace detail

} // namespace kv::qt
