#pragma once
// Inside the Qt host: the window it keeps for each loaded form, the widgets that stand for a
// form's client area and its shapes, and what the host's files share (twips and pixels,
// texts, guarded event handlers, making and syncing widgets). Not for callers outside
// platform/qt.
#include "platform/qt/QtHost.h"
#include "platform/qt/QtSurfaces.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QMainWindow>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace kv::qt {

namespace detail {

inline constexpr double twipsPerPixel = draw::screenTwipsPerPixel;
inline int px(double twips) { return int(std::lround(twips / twipsPerPixel)); }
inline QString qs(const std::string& s) { return QString::fromStdString(s); }

/// Carriage returns end lines in the forms' texts: the text as a widget shows it.
QString displayText(const std::string& s);
/// The text as lines no wider than `width` pixels in `font`, broken between words
/// (text::wrapLines): what a wrapping label or a message box shows.
QString wrappedText(const std::string& s, const QFont& font, int width);
/// Pixels a framed label keeps between its frame and its text, above it and on the side
/// the text is aligned to.
inline constexpr int kBoxPaddingPx = 2;

/// Runs an event handler from the event loop: an exception ends the handler, not the
/// program, and is shown in a message box; then `after` runs (the widgets follow the forms).
void guarded(const std::function<void()>& after, const std::function<void()>& handler);

// A widget that shows a drawing surface's picture and reports the mouse over it.
class SurfaceView : public QFrame {
public:
    std::function<const QImage*()> image;
    std::function<void(QEvent::Type, QMouseEvent*)> mouse;
    std::function<void(int, int)> resized;
    explicit SurfaceView(QWidget* parent) : QFrame(parent)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        {
            QPainter p(this);
            if (const QImage* im = image ? image() : nullptr)
                p.drawImage(contentsRect().topLeft(), *im);
        }
        QFrame::paintEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override { report(e); }
    void mouseMoveEvent(QMouseEvent* e) override { report(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { report(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { report(e); }
    void resizeEvent(QResizeEvent* e) override
    {
        QFrame::resizeEvent(e);
        if (resized)
            resized(contentsRect().width(), contentsRect().height());
    }

private:
    void report(QMouseEvent* e)
    {
        if (mouse)
            mouse(e->type(), e);
    }
};

// A rectangle, oval or circle outline or fill, as the shape control draws it.
class ShapeView : public QWidget {
public:
    const ui::Shape* shape = nullptr;
    explicit ShapeView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!shape)
            return;
        QPainter p(this);
        QRect r = rect().adjusted(0, 0, -1, -1);
        if (shape->shape == ui::ShapeKind::Square || shape->shape == ui::ShapeKind::Circle ||
            shape->shape == ui::ShapeKind::RoundedSquare) {
            const int side = std::min(r.width(), r.height());
            r = QRect(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        }
        if (shape->backStyle == ui::BackStyle::Opaque)
            p.fillRect(rect(), toQColor(shape->backColor));
        p.setBrush(shape->fillStyle == draw::FillStyle::Solid ? QBrush(toQColor(shape->fillColor)) : QBrush(Qt::NoBrush));
        if (shape->borderStyle == draw::DrawStyle::Transparent) {
            p.setPen(Qt::NoPen);
        } else {
            QPen pen(toQColor(shape->borderColor));
            pen.setWidth(std::max(1, shape->borderWidth));
            if (shape->borderStyle == draw::DrawStyle::Dash) pen.setStyle(Qt::DashLine);
            if (shape->borderStyle == draw::DrawStyle::Dot) pen.setStyle(Qt::DotLine);
            if (shape->borderStyle == draw::DrawStyle::DashDot) pen.setStyle(Qt::DashDotLine);
            if (shape->borderStyle == draw::DrawStyle::DashDotDot) pen.setStyle(Qt::DashDotDotLine);
            p.setPen(pen);
        }
        switch (shape->shape) {
        case ui::ShapeKind::Oval:
        case ui::ShapeKind::Circle: p.drawEllipse(r); break;
        case ui::ShapeKind::RoundedRectangle:
        case ui::ShapeKind::RoundedSquare: p.drawRoundedRect(r, 8, 8); break;
        default: p.drawRect(r); break;
        }
    }
};

// The top-level window of a form; the close box asks the form.
class FormWindow : public QMainWindow {
public:
    std::function<void()> closing;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();  // the form decides; unloading destroys the window
        if (closing)
            closing();
    }
};

} // namespace detail

struct QtHost::Window : QObject {
    QtHost& host;
    ui::Form& form;
    QPointer<detail::FormWindow> main;
    detail::SurfaceView* client = nullptr;
    std::map<const ui::Control*, QWidget*> widgets;
    std::map<const QObject*, ui::Control*> controlOf;
    std::map<const ui::Timer*, QTimer*> timers;
    std::map<const ui::Menu*, QAction*> actions;
    std::string menuSig;
    std::map<const ui::Toolbar*, std::string> toolbarSig;
    QEventLoop* loop = nullptr;
    const ui::Control* lastFocus = nullptr;
    const QEvent* keySeen = nullptr;  // the key press the form has been given
    QSize clientPx;   // the client size and position last given to the window
    QPoint positionPx;
    bool placed = false;  // placed over its owner at its first showing

    Window(QtHost& h, ui::Form& f) : host(h), form(f) {}
    bool eventFilter(QObject* obj, QEvent* e) override;
    void forwardMouse(ui::Control* c, QEvent::Type type, QMouseEvent* e, QWidget* w);
};

namespace detail {

/// Makes the widget that stands for control c in the form's window (nullptr for controls
/// without one), connects its events to the form and registers it with the window.
QWidget* makeWidget(QtHost::Window& win, ui::Control& c);

/// Copies the state of the form (caption, size, controls, menus, toolbars) into its window.
void syncWindow(QtHost::Window& win);

} // namespace detail

} // namespace kv::qt
