// The Qt host's events: keys, focus and mouse on a form's widgets handed to the form as its
// own events (key codes, shift state and buttons translated), each handler guarded.
#include "platform/qt/QtHostWindow.h"

#include "platform/ui/UserInput.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>

namespace kv::qt {

using namespace detail;

namespace detail {

// Runs the handler and shows any std::exception's message in a critical message box, so the error
// does not unwind through Qt's event loop. A failure of the box itself is swallowed. Only
// std::exception is caught. after then runs whether the handler succeeded or threw one.
void guarded(const std::function<void()>& after, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        try {
            ui::msgBox(e.what(), ui::MsgButtons::Ok, "KAVRO Moment", 0, ui::MsgIcon::Critical);
        } catch (...) {
        }
    }
    if (after)
        after();
}

} // namespace detail

namespace {

// Letters and digits keep Qt's codes, which are their uppercase ASCII values. Keys without a
// mapping give 0, and eventFilter then leaves the event to Qt.
int vbKey(int k)
{
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return k;  // the same codes
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return ui::key::Return;
    case Qt::Key_Escape: return ui::key::Escape;
    case Qt::Key_Space: return ui::key::Space;
    case Qt::Key_Backspace: return ui::key::Back;
    case Qt::Key_Tab: return ui::key::Tab;
    case Qt::Key_Left: return ui::key::Left;
    case Qt::Key_Right: return ui::key::Right;
    case Qt::Key_Up: return ui::key::Up;
    case Qt::Key_Down: return ui::key::Down;
    case Qt::Key_PageUp: return ui::key::PageUp;
    case Qt::Key_PageDown: return ui::key::PageDown;
    case Qt::Key_Home: return ui::key::Home;
    case Qt::Key_End: return ui::key::End;
    case Qt::Key_Delete: return ui::key::Delete;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default:
        if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
            return ui::key::F1 + (k - Qt::Key_F1);
        if (k == Qt::Key_Period) return 190;
        if (k == Qt::Key_Minus) return 189;
        if (k == Qt::Key_Comma) return 188;
        return 0;
    }
}

int shiftOf(Qt::KeyboardModifiers m)
{
    // Each Qt modifier maps to its own flag, so Shift+Ctrl gives Shift | Ctrl.
    return (m & Qt::ShiftModifier ? ui::shift::Shift : 0) | (m & Qt::ControlModifier ? ui::shift::Ctrl : 0) |
           (m & Qt::AltModifier ? ui::shift::Alt : 0);
}

// Press and release pass e->button(), the one button that changed; moves pass e->buttons(), every
// button held.
int buttonsOf(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? ui::button::Left : 0) | (b & Qt::RightButton ? ui::button::Right : 0) |
           (b & Qt::MiddleButton ? ui::button::Middle : 0);
}

} // namespace

// Turns key, focus and mouse events on the form's widgets into the form's events. Only a key press
// that the form takes is consumed; every other event also goes on to the widget.
bool QtHost::Window::eventFilter(QObject* obj, QEvent* e)
{
    auto it = controlOf.find(obj);
    ui::Control* c = it == controlOf.end() ? nullptr : it->second;
    switch (e->type()) {
    // Releasing the key clears the mark, so the next press of the same key is handled again.
    case QEvent::KeyRelease: keySeen = nullptr; return false;
    case QEvent::KeyPress: {
        // A key a widget ignores travels on to its parents as the same event; the form
        // sees it once. The key's release clears the mark.
        if (e == keySeen)
            return false;
        keySeen = e;
        auto* k = static_cast<QKeyEvent*>(e);
        const int code = vbKey(k->key());
        if (!code)
            return false;
        int ascii = 0;
        // The character is the first code point of the key's text. With Ctrl held the text is a
        // control character, so ascii stays 0.
        if (!k->text().isEmpty() && !(k->modifiers() & Qt::ControlModifier))
            ascii = int(k->text().toUcs4().value(0));
        // Both Return and keypad Enter report 13 as the character.
        if (code == ui::key::Return)
            ascii = 13;
        QtHost& h = host;
        bool taken = true;
        guarded([&h] { h.syncAll(); },  // `this` may be gone now if the form unloaded
                [&] { taken = ui::pressKey(form, code, shiftOf(k->modifiers()), ascii, false); });
        // The model's answer decides whether Qt still delivers the key to the widget. If the
        // handler throws, taken stays true and the key is consumed.
        return taken;
    }
    case QEvent::FocusIn:
        // Nothing happens when the model already has this control active, which is the case when
        // syncWindow set the focus itself. Updating lastFocus stops syncWindow from pushing the
        // same focus back.
        if (c && form.activeControl() != c) {
            QtHost& h = host;
            guarded([&h] { h.syncAll(); }, [&] {
                ui::focus(*c);
                lastFocus = form.activeControl();
            });
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick:
        // Only labels, images and frames are forwarded here; picture boxes report through
        // SurfaceView's mouse callback. False lets the widget still receive the event.
        if (c && (c->kind() == ui::ControlKind::Label || c->kind() == ui::ControlKind::Image ||
                  c->kind() == ui::ControlKind::Frame)) {
            QtHost& h = host;
            guarded([&h] { h.syncAll(); },
                    [&] { forwardMouse(c, e->type(), static_cast<QMouseEvent*>(e), static_cast<QWidget*>(obj)); });
            return false;
        }
        return false;
    default: return false;
    }
}

// With a null control the event is the form's. Positions are in twips (pixels × twipsPerPixel),
// except on the form or a picture box: there they are converted to the surface's user coordinates,
// measured from the frame's contents corner.
void QtHost::Window::forwardMouse(ui::Control* c, QEvent::Type type, QMouseEvent* e, QWidget* w)
{
    ui::Form& f = form;
    double x = e->position().x() * twipsPerPixel, y = e->position().y() * twipsPerPixel;
    draw::Surface* s = nullptr;
    if (!c)
        s = &f.surface();
    else if (c->kind() == ui::ControlKind::PictureBox)
        s = &static_cast<ui::PictureBox*>(c)->surface();
    if (s) {
        // Both the client and a picture box's view must be QFrames for this cast.
        const QPoint origin = static_cast<QFrame*>(w)->contentsRect().topLeft();
        x = s->toUserX(e->position().x() - origin.x());
        y = s->toUserY(e->position().y() - origin.y());
    }
    const int sh = shiftOf(e->modifiers());
    switch (type) {
    case QEvent::MouseButtonPress:
        if (c)
            ui::mouseDown(*c, buttonsOf(e->button()), x, y, sh);
        else
            ui::mouseDown(f, buttonsOf(e->button()), x, y, sh);
        break;
    case QEvent::MouseMove:
        if (c)
            ui::mouseMove(*c, buttonsOf(e->buttons()), x, y, sh);
        else
            ui::mouseMove(f, buttonsOf(e->buttons()), x, y, sh);
        break;
    case QEvent::MouseButtonRelease: {
        if (c)
            ui::mouseUp(*c, buttonsOf(e->button()), x, y, sh);
        else
            ui::mouseUp(f, buttonsOf(e->button()), x, y, sh);
        // A control being dragged drops on what is under the pointer.
        ui::Control* dragged = nullptr;
        // When several controls report dragging, the last one in the form's order is taken.
        for (ui::Control* k : f.controls())
            if (k->isDragging())
                dragged = k;
        // A drop outside the form's own client area (another window, the desktop) does
        // nothing: the drag just ends.
        QWidget* under = dragged ? QApplication::widgetAt(e->globalPosition().toPoint()) : nullptr;
        const bool overClient = under && (under == client || client->isAncestorOf(under)) &&
                                client->rect().contains(client->mapFromGlobal(e->globalPosition()).toPoint());
        if (dragged && !overClient) {
            dragged->drag(false);
        } else if (dragged && f.isLoaded()) {
            ui::Control* target = nullptr;
            // Walks up from the widget under the pointer to the client, taking the nearest control
            // other than the one dragged. With none found, the drop goes to the form.
            for (QWidget* u = under; u && !target; u = u->parentWidget()) {
                auto t = controlOf.find(u);
                if (t != controlOf.end() && t->second != dragged)
                    target = t->second;
                if (u == client)
                    break;
            }
            // A control target receives the point in its own widget's pixels converted to twips;
            // the form receives it in its surface's user coordinates.
            QWidget* tw = target ? widgets[target] : client;
            const QPointF p = tw->mapFromGlobal(e->globalPosition());
            if (target)
                ui::drop(*dragged, *target, p.x() * twipsPerPixel, p.y() * twipsPerPixel);
            else
                ui::drop(*dragged, f, f.surface().toUserX(p.x()), f.surface().toUserY(p.y()));
        } else if (c && e->button() == Qt::LeftButton && f.isLoaded()) {
            ui::fire(c->onClick);
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        // A double click fires only the control's onDblClick; the form gets no double-click event
        // from here.
        if (c)
            ui::fire(c->onDblClick);
        break;
    default: break;
    }
}

} // namespace kv::qt
