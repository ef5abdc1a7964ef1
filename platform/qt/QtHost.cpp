#include "platform/qt/QtHost.h"

#include "platform/qt/QtHostWindow.h"
#include "platform/qt/QtTranslations.h"
#include "platform/io/AtomicFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UserInput.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWindow>

namespace kv::qt {

using namespace detail;

QtHost::QtHost()
{
    clock_.start();
    // Qt's own dialogs and buttons speak the forms' language.
    loadJapaneseQtTranslations();
}

QtHost::~QtHost()
{
    for (auto& [form, win] : windows_)
        if (win->main)
            delete win->main.data();
}

QWidget* QtHost::windowOf(const ui::Form& form) const
{
    auto it = windows_.find(&form);
    return it == windows_.end() ? nullptr : it->second->main.data();
}

ui::Form* QtHost::formOf(const QWidget* window) const
{
    for (const auto& [form, w] : windows_)
        if (window && w->main == window)
            return const_cast<ui::Form*>(form);  // attached from the form itself
    return nullptr;
}

QWidget* QtHost::widgetOf(const ui::Control& control) const
{
    auto it = windows_.find(&control.form());
    if (it == windows_.end())
        return nullptr;
    auto w = it->second->widgets.find(&control);
    return w == it->second->widgets.end() ? nullptr : w->second;
}

QImage QtHost::grabClient(const ui::Form& form)
{
    syncAll();
    auto it = windows_.find(&form);
    if (it == windows_.end())
        return {};
    return it->second->client->grab().toImage();
}

void QtHost::syncAll()
{
    // A handler may load or unload forms while we go; walk a snapshot.
    std::vector<Window*> wins;
    for (auto& [f, w] : windows_)
        wins.push_back(w.get());
    for (Window* w : wins)
        syncWindow(*w);
}

void QtHost::attach(ui::Form& form)
{
    auto win = std::make_unique<Window>(*this, form);
    Window& w = *win;
    w.main = new FormWindow;
    w.main->setAttribute(Qt::WA_DeleteOnClose, false);
    w.client = new SurfaceView(w.main);
    w.client->setFrameStyle(QFrame::NoFrame);
    w.main->setCentralWidget(w.client);
    w.client->installEventFilter(&w);

    form.setSurface(std::make_unique<RasterSurface>(form.clientWidthPx(), form.clientHeightPx(), form.backColor()));
    ui::Form* fp = &form;
    w.client->image = [fp]() -> const QImage* {
        auto* r = dynamic_cast<RasterSurface*>(&fp->surface());
        return r ? &r->image() : nullptr;
    };
    Window* wp = &w;
    w.client->mouse = [wp, this](QEvent::Type t, QMouseEvent* e) {
        guarded([this] { syncAll(); }, [&] { wp->forwardMouse(nullptr, t, e, wp->client); });
    };
    static_cast<FormWindow*>(w.main.data())->closing = [this, fp] {
        guarded([this] { syncAll(); }, [&] { ui::closeByUser(*fp); });
    };

    // Window frame from the border style and the box flags.
    Qt::WindowFlags flags = Qt::Window;
    const bool fixed = form.borderStyle != ui::BorderStyle::Sizable && form.borderStyle != ui::BorderStyle::SizableToolWindow;
    if (form.borderStyle == ui::BorderStyle::None)
        flags |= Qt::FramelessWindowHint;
    else if (form.borderStyle == ui::BorderStyle::FixedToolWindow || form.borderStyle == ui::BorderStyle::SizableToolWindow)
        flags = Qt::Tool;
    else if (form.borderStyle == ui::BorderStyle::FixedDialog || !form.showInTaskbar)
        flags = Qt::Dialog;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (form.controlBox) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (form.minButton)
            flags |= Qt::WindowMinimizeButtonHint;
        if (form.maxButton)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    w.main->setWindowFlags(flags);

    // Widgets in the order the form declares its controls; containers come before their contents.
    for (ui::Control* c : form.controls()) {
        if (QWidget* widget = makeWidget(w, *c))
            w.widgets[c] = widget;
    }
    windows_[&form] = std::move(win);

    w.clientPx = QSize(form.clientWidthPx(), form.clientHeightPx());
    w.positionPx = QPoint(px(form.left), px(form.top));
    syncWindow(w);
    const int menuHeight = form.menus().empty() ? 0 : w.main->menuBar()->sizeHint().height();
    const QSize size(form.clientWidthPx(), form.clientHeightPx() + menuHeight);
    w.main->resize(size);
    if (fixed)
        w.main->setFixedSize(size);
    if (form.startUpPosition != ui::StartUpPosition::WindowsDefault)
        w.main->move(w.positionPx);
    w.client->resized = [fp, this](int wpx, int hpx) {
        guarded([this] { syncAll(); }, [&] { fp->clientResizedByHost(wpx * twipsPerPixel, hpx * twipsPerPixel); });
    };
}

void QtHost::detach(ui::Form& form)
{
    auto it = windows_.find(&form);
    if (it == windows_.end())
        return;
    std::unique_ptr<Window> win = std::move(it->second);
    windows_.erase(it);
    if (win->loop)
        win->loop->quit();
    for (auto& [t, q] : win->timers)
        q->stop();
    for (auto& [c, w] : win->widgets) {
        w->removeEventFilter(win.get());
        QObject::disconnect(w, nullptr, nullptr, nullptr);
    }
    // Windows this one owns stay: they lose their owner, not their life.
    for (auto& [f, other] : windows_)
        if (other->main && other->main->parentWidget() == win->main)
            other->main->setParent(nullptr, other->main->windowFlags());
    QWidget* going = win->main.data();
    std::erase_if(shownOrder_, [going](const QPointer<QWidget>& q) { return !q || q == going; });
    if (win->main) {
        win->client->removeEventFilter(win.get());
        win->client->image = nullptr;
        win->client->mouse = nullptr;
        win->client->resized = nullptr;
        static_cast<FormWindow*>(win->main.data())->closing = nullptr;
        win->main->hide();
        win->main->deleteLater();  // we may be inside one of its event handlers
    }
    win.release()->deleteLater();  // the filter object too, after pending events
}

namespace {

// Dialogs, tool windows and every modal window belong to the window they were opened from:
// they stay above it and open centred on it. A sizable modeless window (a program's main
// window) and a bare picture (the start-up logo) stand on their own.
bool isOwned(const ui::Form& form, bool modal)
{
    return modal || (form.borderStyle != ui::BorderStyle::Sizable && form.borderStyle != ui::BorderStyle::None);
}

// Centres a window over its owner's frame, kept on the owner's screen.
void centreOver(QWidget* window, const QWidget* owner)
{
    const QRect frame = owner->frameGeometry();
    QSize size = window->frameGeometry().size();
    if (!window->isVisible())
        size = window->size();
    QPoint topLeft = frame.center() - QPoint(size.width() / 2, size.height() / 2);
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    }
    window->move(topLeft);
}

} // namespace

QWidget* QtHost::ownerFor(const Window& w) const
{
    // The active window of ours is the one the user opened this from; else the main window
    // that is up (the first shown that still is).
    const auto ours = [this, &w](const QWidget* q) {
        for (const auto& [f, other] : windows_)
            if (other.get() != &w && other->main == q && q->isVisible())
                return true;
        return false;
    };
    if (QWidget* active = QApplication::activeWindow(); active && ours(active))
        return active;
    for (QWidget* q : shownOrder_)
        if (q && ours(q))
            return q;
    return nullptr;
}

void QtHost::showWindow(ui::Form& form, bool modal)
{
    auto it = windows_.find(&form);
    if (it == windows_.end())
        return;
    Window& w = *it->second;
    syncWindow(w);
    w.main->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (isOwned(form, modal)) {
        if (QWidget* owner = ownerFor(w)) {
            // A plain window owned by another is a dialog to the window manager, which keeps
            // it above its owner (transient for it) and gives it no task-bar entry.
            Qt::WindowFlags flags = w.main->windowFlags();
            if ((flags & Qt::WindowType_Mask) == Qt::Window)
                flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
            if (w.main->parentWidget() != owner || flags != w.main->windowFlags())
                w.main->setParent(owner, flags);
            w.main->winId();
            if (QWindow* handle = w.main->windowHandle())
                handle->setTransientParent(owner->windowHandle());
            const bool placedByCode = form.startUpPosition == ui::StartUpPosition::Manual ||
                                      form.startUpPosition == ui::StartUpPosition::CenterScreen;
            if (!w.placed && !placedByCode) {
                centreOver(w.main, owner);
                // The form knows where its window stands.
                form.left = w.main->x() * twipsPerPixel;
                form.top = w.main->y() * twipsPerPixel;
                w.positionPx = QPoint(px(form.left), px(form.top));
            }
        }
    }
    w.placed = true;
    QWidget* shown = w.main.data();
    if (std::find(shownOrder_.begin(), shownOrder_.end(), shown) == shownOrder_.end())
        shownOrder_.push_back(shown);
    w.main->show();
    w.main->raise();
    w.main->activateWindow();
    w.lastFocus = nullptr;
    syncWindow(w);
    form.activate();
    syncAll();
    if (!modal)
        return;
    // The form may have closed itself while activating.
    it = windows_.find(&form);
    if (it == windows_.end() || !form.isVisible())
        return;
    QEventLoop loop;
    it->second->loop = &loop;
    loop.exec();
    it = windows_.find(&form);
    if (it != windows_.end())
        it->second->loop = nullptr;
}

void QtHost::hideWindow(ui::Form& form)
{
    auto it = windows_.find(&form);
    if (it == windows_.end())
        return;
    it->second->main->hide();
    if (it->second->loop)
        it->second->loop->quit();
}

void QtHost::refresh(ui::Form& form)
{
    auto it = windows_.find(&form);
    if (it == windows_.end() || !it->second->main)
        return;
    syncWindow(*it->second);
    it->second->main->repaint();
    // What the paint uncovered (a menu that closed as its command started) and the pointer
    // reach the screen now, while the command still runs; no input and no timers run here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
}

void QtHost::controlRemoved(ui::Control& control)
{
    auto it = windows_.find(&control.form());
    if (it == windows_.end())
        return;
    Window& win = *it->second;
    if (auto t = win.timers.find(static_cast<const ui::Timer*>(&control)); t != win.timers.end()) {
        t->second->stop();
        t->second->deleteLater();
        win.timers.erase(t);
    }
    auto w = win.widgets.find(&control);
    if (w == win.widgets.end())
        return;
    QWidget* widget = w->second;
    win.widgets.erase(w);
    win.controlOf.erase(widget);
    widget->removeEventFilter(&win);
    QObject::disconnect(widget, nullptr, nullptr, nullptr);
    widget->hide();
    widget->deleteLater();
    if (win.lastFocus == &control)
        win.lastFocus = nullptr;
}

void QtHost::timerChanged(ui::Timer&) { syncAll(); }

std::unique_ptr<draw::Surface> QtHost::makeSurface(int widthPx, int heightPx)
{
    return std::make_unique<RasterSurface>(widthPx, heightPx);
}

void QtHost::setClipboardImage(const draw::Image& image) { QGuiApplication::clipboard()->setImage(toQImage(image)); }

std::optional<draw::Image> QtHost::clipboardImage()
{
    const QImage im = QGuiApplication::clipboard()->image();
    if (im.isNull())
        return std::nullopt;
    return fromQImage(im);
}

void QtHost::beep() { QApplication::beep(); }

bool QtHost::writeImageFile(const draw::Image& image, const std::string& path)
{
    // Encoded in memory and put in place in one step: a failed write leaves the old file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QByteArray format = QFileInfo(qs(path)).suffix().toLower().toLatin1();
    if (format.isEmpty() || !toQImage(image).save(&buffer, format.constData()))
        return false;
    try {
        io::writeFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::optional<draw::Image> QtHost::readImageFile(const std::string& path)
{
    QImage im;
    if (!im.load(qs(path)))
        return std::nullopt;
    return fromQImage(im);
}

void QtHost::sleepMs(int ms)
{
    // Blocking: the windows show the current state, then nothing runs until the time is up.
    syncAll();
    for (auto& [f, w] : windows_)
        if (w->main && w->main->isVisible())
            w->main->repaint();
    // Painting and exposure only: no input, and no timers, as the wait blocks the thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

void QtHost::doEvents()
{
    syncAll();
    QCoreApplication::processEvents();
}

double QtHost::screenWidthTwips() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() * twipsPerPixel : Host::screenWidthTwips();
}

double QtHost::screenHeightTwips() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() * twipsPerPixel : Host::screenHeightTwips();
}

} // namespace kv::qt
