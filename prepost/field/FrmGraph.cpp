#include "prepost/field/FrmGraph.h"

#include "prepost/field/FieldMessages.h"
#include "prepost/field/FrmGraphDialogs.h"
#include "prepost/field/GraphDataFile.h"
#include "prepost/field/GraphPicture.h"
#include "prepost/windowapi/FrmInf.h"
#include "prepost/windowapi/MainWindow.h"

#include <algorithm>
#include <cmath>
#include <cctype>

namespace kv::prepost {
namespace {

constexpr const char* kSaveCaption = "ファイル";
constexpr const char* kSaveFailed = "ファイルの書き込みに失敗しました";

// Pixels the picture keeps under the lowest line or text of the graph.
constexpr int kPictureMarginPx = 3;

void showPrintFailure() { showMessage("印刷", "UK202", "印刷時にエラーが発生しました"); }

// Custom-sheet notices go to the message box at once; printing goes on after each.
class NoticeBox : public MessageSink {
public:
    void show(const CodedMessage& m) override { showMessage(m.caption, m.code, m.text); }
};

bool isBitmapName(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".bmp";
}

} // namespace

std::string mainWindowCaption(const ModelStore& store)
{
    std::string caption = store.file.modelPath.empty() ? std::string(kMainCaption) : store.file.modelPath;
    if (store.file.modelModified == 1)
        caption += "*";
    return caption;
}

ui::PrintSetup& graphPrintSetup()
{
    static ui::PrintSetup setup;
    return setup;
}

FrmGraph::FrmGraph(ModelStore& store, GraphShowRequest request)
    : Form("frmGraph"), store_(store), request_(std::move(request))
{
    caption = "磁場分布";
    borderStyle = ui::BorderStyle::Sizable;
    minButton = false;
    maxButton = true;
    setOuterSize(8745, 6495);
    setBackColor(draw::white);

    struct Button {
        ui::CommandButton* button;
        const char* text;
        double top;
    };
    for (const Button& b : {Button{&cmdCopy, "コピー", 3600}, Button{&cmdScale, "スケール", 4080},
                            Button{&cmdPrint, "印刷", 4560}, Button{&cmdSave, "保存", 5040},
                            Button{&cmdOption, "オプション", 5520}, Button{&cmdOk, "閉じる", 6000}}) {
        b.button->caption = b.text;
        b.button->move(7560, b.top, 1095, 375);
    }
    cmdOk.isDefault = true;
    lblTitle.move(240, 120, 1095, 255);
    lblCaption.move(120, 5760, 1095, 255);
    lblComent.move(120, 6120, 1095, 255);
    lblXLabel.move(5520, 5280, 1095, 255);
    lblXUnit.move(4200, 5400, 1095, 255);
    lblYLabel.move(240, 480, 1095, 255);
    lblYUnit.move(240, 960, 1095, 255);
    for (GraphText t : kGraphTexts) {
        ui::Label& l = label(t);
        l.backStyle = ui::BackStyle::Transparent;
        l.autoSize = true;
        l.foreColor = draw::black;
        l.onMouseDown = [this, t](const ui::MouseEvent& e) { onLabelDown(t, e); };
        // A drop on a label gives the point in twips from the label's corner.
        l.onDragDrop = [this, &l](ui::Control& source, double dx, double dy) {
            const GraphSettings& g = store_.graph;
            const GraphFrameSize f = frameSize();
            const draw::PointF at = graphPositionOf(l);
            onDrop(source, at.x + dx * f.width / clientWidth() * g.xFactor,
                   at.y + dy * f.height / clientHeight() * g.yFactor);
        };
    }
    lblXLabel.caption = request_.xLabel;
    lblYLabel.caption = request_.yLabel;
    std::string note = request_.note;
    note.erase(std::remove(note.begin(), note.end(), '\n'), note.end());  // one line: its lines joined
    lblNote.caption = note;
    lblNote.visible = !note.empty();
    lblNote.backStyle = ui::BackStyle::Transparent;
    lblNote.autoSize = true;
    lblNote.foreColor = kSourcesOnlyNoteColour;
    // The band between the picture's top and the frame's line is 200 twips high: the note's
    // line and a clear gap under it.
    lblNote.font.sizePt = 7.5;

    onDragDrop = [this](ui::Control& source, double gx, double gy) { onDrop(source, gx, gy); };
    onResize = [this] {
        if (isLoaded())
            redraw();
    };
    cmdOk.onClick = [this] { unload(); };
    cmdScale.onClick = [this] { onScale(); };
    cmdOption.onClick = [this] { onOption(); };
    cmdPrint.onClick = [this] { onPrint(); };
    cmdSave.onClick = [this] { onSave(); };
    cmdCopy.onClick = [this] { onCopy(); };
    tokens.mainCaption = mainWindowCaption(store_);
}

void FrmGraph::present()
{
    lblTitle.caption = GraphTokens(request_.title, tokens);
    lblCaption.caption = GraphTokens(request_.caption, tokens);
    lblComent.caption = GraphTokens(request_.comment, tokens);
    load();
    redraw();
    showModal();
}

ui::Label& FrmGraph::label(GraphText t)
{
    switch (t) {
    case GraphText::Title: return lblTitle;
    case GraphText::Caption: return lblCaption;
    case GraphText::Comment: return lblComent;
    case GraphText::XLabel: return lblXLabel;
    case GraphText::YLabel: return lblYLabel;
    case GraphText::XUnit: return lblXUnit;
    case GraphText::YUnit: return lblYUnit;
    }
    return lblTitle;
}

GraphFrameSize FrmGraph::frameSize() const { return clampGraphFrame(width(), height()); }

double FrmGraph::clientXOf(double t) const { return t * clientWidth() / frameSize().width; }
double FrmGraph::clientYOf(double t) const { return t * clientHeight() / frameSize().height; }

void FrmGraph::redraw()
{
    if (drawing_)
        return;
    drawing_ = true;
    GraphFrameSize f = frameSize();
    if (width() < f.width || height() < f.height)
        setOuterSize(f.width, f.height);
    f = frameSize();
    draw::Surface& s = surface();
    s.resetScale();
    s.cls();
    const GraphUnitTexts units = drawGraph(s, store_.graph, f, request_.inputs.fieldH);
    lblXUnit.caption = units.xUnit;
    lblYUnit.caption = units.yUnit;
    const auto tops = graphButtonTops(f.height);
    ui::CommandButton* buttons[] = {&cmdOk, &cmdOption, &cmdSave, &cmdPrint, &cmdScale, &cmdCopy};
    for (std::size_t i = 0; i < 6; ++i) {
        buttons[i]->left = clientXOf(f.width - kGraphButtonInset);
        buttons[i]->top = clientYOf(tops[i]);
    }
    placeTexts();
    drawing_ = false;
}

void FrmGraph::placeTexts()
{
    for (GraphText t : kGraphTexts) {
        placeText(t);
        keepWhole(label(t));
    }
    // A caption broken into lines keeps the comment that stands under it clear of it; the two
    // move up together when the comment would fall below the window's lower edge.
    const double captionBottom = lblCaption.top + lblCaption.height;
    if (lblCaption.wordWrap && lblComent.top >= lblCaption.top && lblComent.top < captionBottom) {
        lblComent.top = captionBottom;
        const double up = std::min(lblCaption.top, lblComent.top + lblComent.height - clientHeight());
        if (up > 0) {
            lblCaption.top -= up;
            lblComent.top -= up;
        }
    }
    placeNote();
    keepAxisTextsClear();
}

void FrmGraph::placeNote()
{
    if (!lblNote.visible)
        return;
    // Above the outer frame (500 layout twips from the top), from the plot's left edge (1500),
    // its foot kNoteClearancePx pixels above the frame's line: at the window's start size its
    // top is the copied picture's (300 twips down); in a lower window it stands higher and the
    // picture reaches up to it. keepWhole moves it left of the buttons when the window is narrow.
    constexpr double kLeftTwips = 1500, kFrameTwips = 500, kNoteClearancePx = 2;
    draw::Surface& s = surface();
    const draw::Font before = s.font;
    s.font = lblNote.font;
    const BoxPx text = textBoxPx(s, 0, 0, lblNote.caption);
    s.font = before;
    const double heightPx = std::ceil(text.bottom - text.top - 1e-6);  // whole rows, as the label takes them
    const double tppY = s.twipsPerPixelY();
    const double frameRow = std::floor(clientYOf(kFrameTwips) / tppY);
    lblNote.left = clientXOf(kLeftTwips);
    lblNote.top = std::max(0.0, (frameRow - kNoteClearancePx - heightPx) * tppY);
    keepWhole(lblNote);
}

draw::PointF FrmGraph::graphPositionOf(const ui::Label& l) const
{
    const GraphSettings& g = store_.graph;
    const GraphFrameSize f = frameSize();
    return {l.left * f.width / clientWidth() * g.xFactor + g.xOffset,
            l.top * f.height / clientHeight() * g.yFactor + g.yOffset};
}

void FrmGraph::keepWhole(ui::Label& l)
{
    // The room left of the buttons' column: a text wider than the room right of its place
    // moves left, one wider than the room is broken into lines (after a path's separators)
    // and takes their height, so that a long caption is read whole instead of being cut at
    // the window's edge.
    constexpr double kMarginTwips = 120, kPaddingTwips = 60;
    const double room = std::max(kMarginTwips * 2, cmdOk.left - kMarginTwips);
    draw::Surface& s = surface();
    const draw::Font before = s.font;
    const double scaleW = s.scaleWidth(), scaleH = s.scaleHeight(), scaleL = s.scaleLeft(), scaleT = s.scaleTop();
    const bool custom = s.hasCustomScale();
    s.resetScale();  // measure in twips
    s.font = l.font;
    const double need = s.textWidth(l.caption) + kPaddingTwips;
    const double lineHeight = s.textHeight("X");
    const double width = room - kMarginTwips;
    const double lines =
        static_cast<double>(graphTextLines(s, l.caption, (width - kPaddingTwips) / s.twipsPerPixelX()).size());
    s.font = before;
    if (custom)
        s.setScale(scaleL, scaleT, scaleW, scaleH);
    l.wordWrap = false;
    l.autoSize = true;
    if (l.left + need <= room)
        return;
    if (need <= width) {
        l.left = room - need;
        return;
    }
    l.autoSize = false;
    l.wordWrap = true;
    l.move(kMarginTwips, std::min(l.top, std::max(0.0, clientHeight() - lines * lineHeight)), width, lines * lineHeight);
}

void FrmGraph::keepAxisTextsClear()
{
    // The axis names and units stand at their places unless the plot, a tick label, a frame
    // line or another text is there; then each moves the shortest way to where it is read whole.
    const GraphSettings& g = store_.graph;
    if (g.xFactor == 0 || g.yFactor == 0)
        return;
    draw::Surface& s = surface();
    const GraphFrameSize f = frameSize();
    const double tppX = s.twipsPerPixelX(), tppY = s.twipsPerPixelY();
    const auto gx = [&](double t) { return t * g.xFactor + g.xOffset; };
    const auto gy = [&](double t) { return t * g.yFactor + g.yOffset; };
    const std::array<BoxPx, 4> frame = rectangleEdgesPx(s, gx(500), gy(f.height - 1000), gx(f.width - 1500), gy(500));
    std::vector<BoxPx> taken;
    const draw::Font before = s.font;
    for (ui::Label* l : {&lblTitle, &lblCaption, &lblComent, &lblNote}) {
        if (l->caption.empty() || !l->visible)
            continue;
        const double leftPx = l->left / tppX, topPx = l->top / tppY;
        if (l->wordWrap) {
            taken.push_back({leftPx, topPx, leftPx + l->width / tppX, topPx + l->height / tppY});
        } else {
            s.font = l->font;
            taken.push_back(textBoxPx(s, s.toUserX(leftPx), s.toUserY(topPx), l->caption));
        }
    }
    s.font = before;
    const std::array<ui::Label*, 4> axisTexts{&lblXLabel, &lblXUnit, &lblYLabel, &lblYUnit};
    std::array<std::string, 4> texts;
    std::array<draw::Font, 4> fonts;
    for (std::size_t i = 0; i < axisTexts.size(); ++i) {
        texts[i] = axisTexts[i]->caption;
        fonts[i] = axisTexts[i]->font;
    }
    const BoxPx room{0, 0, cmdOk.left / tppX, clientHeight() / tppY};
    const auto places = clearAxisTextPlaces(s, g, f.height, texts, fonts, taken, {frame.begin(), frame.end()}, room, 1);
    for (std::size_t i = 0; i < axisTexts.size(); ++i) {
        ui::Label& l = *axisTexts[i];
        l.left = s.toDeviceX(places[i].at.x) * tppX;
        l.top = s.toDeviceY(places[i].at.y) * tppY;
        // A text that has to cross the outer frame hides the line where it stands.
        l.backStyle = places[i].overLine ? ui::BackStyle::Opaque : ui::BackStyle::Transparent;
        l.backColor = backColor();
    }
}

void FrmGraph::placeText(GraphText t)
{
    const GraphSettings& g = store_.graph;
    if (g.xFactor == 0 || g.yFactor == 0)
        return;
    const draw::PointF at = graphTextPosition(g, t, frameSize().height);
    ui::Label& l = label(t);
    l.left = clientXOf((at.x - g.xOffset) / g.xFactor);
    l.top = clientYOf((at.y - g.yOffset) / g.yFactor);
}

void FrmGraph::setTextsFromStore()
{
    lblTitle.caption = GraphTokens(store_.graph.title, tokens);
    lblCaption.caption = GraphTokens(store_.graph.caption, tokens);
    lblComent.caption = GraphTokens(store_.graph.comment, tokens);
}

void FrmGraph::onLabelDown(GraphText t, const ui::MouseEvent& e)
{
    if (e.button == ui::button::Right) {
        editText(t);
        return;
    }
    // The press point in layout twips, so that the label's corner follows the stretch of
    // the outer size over the client area.
    const GraphFrameSize f = frameSize();
    grabX_ = e.x * f.width / clientWidth();
    grabY_ = e.y * f.height / clientHeight();
    label(t).drag(true);
}

void FrmGraph::onDrop(ui::Control& source, double gx, double gy)
{
    for (GraphText t : kGraphTexts) {
        if (label(t).name() != source.name())
            continue;
        if (dropGraphText(store_.graph, t, gx, gy, grabX_, grabY_, frameSize().height))
            placeText(t);
        return;
    }
}

void FrmGraph::editText(GraphText t)
{
    GraphSettings& g = store_.graph;
    std::string* stored = nullptr;
    const char* title = nullptr;
    switch (t) {
    case GraphText::Title: stored = &g.title, title = "タイトルの変更"; break;
    case GraphText::Caption: stored = &g.caption, title = "キャプションの変更"; break;
    case GraphText::Comment: stored = &g.comment, title = "コメントの変更"; break;
    case GraphText::XLabel:
    case GraphText::YLabel: {
        ui::Label& l = label(t);
        const char* prompt = t == GraphText::XLabel ? "Ｘ軸ラベルの変更" : "Ｙ軸ラベルの変更";
        l.caption = ui::host().inputBox(prompt, "磁場分布", l.caption).value_or("");
        return;
    }
    case GraphText::XUnit:
    case GraphText::YUnit: return;
    }
    FrmDialogIn dlg(store_.exchangeFlag);
    dlg.caption = title;
    dlg.txtInput.setText(graphTextField(*stored));
    store_.exchangeFlag = 1;
    dlg.showModal();
    if (store_.exchangeFlag != 0)
        return;
    const std::string typed = dlg.txtInput.text();
    *stored = graphTextField(typed);
    label(t).caption = GraphTokens(typed, tokens);
}

void FrmGraph::onScale()
{
    FrmGraphScale dlg(store_.graph);
    dlg.fill();
    dlg.showModal();
    redraw();
}

void FrmGraph::onOption()
{
    FrmGraphOpt dlg(store_.graph, [this](bool styleChanged) {
        setTextsFromStore();
        if (styleChanged)
            redraw();
    });
    dlg.fill();
    dlg.showModal();
}

void FrmGraph::onPrint()
{
    ui::PrintSetup ask = graphPrintSetup();
    // "<model>-graph.pdf" beside the model (the working folder while the model has no file).
    const std::filesystem::path model(store_.file.modelPath);
    const std::string stem = model.stem().string();
    ask.setDocument(stem.empty() ? "graph" : stem + "-graph", model.parent_path().string());
    const std::optional<ui::PrintSetup> setup = ui::host().printDialog(ask, false);
    if (!setup)
        return;
    graphPrintSetup() = *setup;
    printWith(*setup);
}

void FrmGraph::printWith(const ui::PrintSetup& setup)
{
    std::unique_ptr<ui::Page> page = ui::host().openPage(setup);
    if (!page) {
        showPrintFailure();
        return;
    }
    try {
        const GraphPaper paper{page->paperWidthTwips(),   page->paperHeightTwips(),    page->printableLeftTwips(),
                               page->printableTopTwips(), page->printableWidthTwips(), page->printableHeightTwips()};
        std::array<std::string, 7> texts;
        for (std::size_t i = 0; i < kGraphTexts.size(); ++i)
            texts[i] = label(kGraphTexts[i]).caption;
        NoticeBox notices;
        std::optional<GraphExtraText> note;
        if (lblNote.visible)
            note = GraphExtraText{lblNote.caption, graphPositionOf(lblNote)};
        printGraph(*page, store_.graph, frameSize(), paper, texts, notices, note);
        if (!page->endDoc())
            showPrintFailure();
    } catch (const std::exception&) {
        showPrintFailure();
    }
}

PixelArea FrmGraph::pictureArea()
{
    draw::Surface& s = surface();
    const GraphFrameSize f = frameSize();
    PixelArea a = graphPictureArea(f.width, f.height, s.twipsPerPixelX(), s.twipsPerPixelY());
    // The area's height was measured for a window whose caption and borders take 405 twips;
    // with a thinner frame the graph stands lower and the area would end above the outer
    // frame's bottom line and the axis texts under the plot: it reaches down to hold them.
    const int lowest = static_cast<int>(std::ceil(std::max(
        {clientYOf(f.height - 1000) / s.twipsPerPixelY() + 1, (lblXLabel.top + lblXLabel.height) / s.twipsPerPixelY(),
         (lblXUnit.top + lblXUnit.height) / s.twipsPerPixelY()})));
    a.height = std::max(a.height, lowest + kPictureMarginPx - a.y);
    // The note stands above the area's top in a window lower than at its start.
    if (const int noteTop = static_cast<int>(std::floor(lblNote.top / s.twipsPerPixelY()));
        lblNote.visible && noteTop < a.y) {
        a.height += a.y - noteTop;
        a.y = noteTop;
    }
    a.width = std::min(a.width, s.widthPx() - a.x);
    a.height = std::min(a.height, s.heightPx() - a.y);
    return a;
}

draw::Image FrmGraph::picture()
{
    draw::Surface& s = surface();
    const PixelArea a = pictureArea();
    if (a.width <= 0 || a.height <= 0)
        return {};
    // The movable texts are labels above the drawing, so they are stamped onto it for the
    // picture; the drawing is put back afterwards as it was, without gaps where they stood.
    const draw::Image before = s.grabPx(0, 0, s.widthPx(), s.heightPx());
    if (before.isNull())
        return {};
    const draw::Color colour = s.foreColor;
    const draw::Font font = s.font;
    s.foreColor = draw::black;
    for (GraphText t : kGraphTexts) {
        // Where the window shows it: an axis text may stand moved clear of the tick labels,
        // on its own background where it crosses the outer frame. A text the area cuts (the
        // title, when the area reaches up to the note) is left out rather than shown in part.
        const ui::Label& l = label(t);
        s.font = l.font;
        const double x = s.toUserX(l.left / s.twipsPerPixelX()), y = s.toUserY(l.top / s.twipsPerPixelY());
        const BoxPx b = textBoxPx(s, x, y, l.caption);
        if (l.caption.empty() || b.left < a.x || b.top < a.y || b.right > a.x + a.width || b.bottom > a.y + a.height)
            continue;
        if (l.backStyle == ui::BackStyle::Opaque) {
            s.box(s.toUserX(b.left), s.toUserY(b.top), s.toUserX(b.right - 1), s.toUserY(b.bottom - 1), l.backColor,
                  true);
        }
        s.currentX = x;
        s.currentY = y;
        s.print(l.caption);
    }
    if (lblNote.visible) {
        const draw::PointF at = graphPositionOf(lblNote);
        s.foreColor = lblNote.foreColor;
        s.font = lblNote.font;
        s.currentX = at.x;
        s.currentY = at.y;
        s.print(lblNote.caption);
    }
    draw::Image shot = s.grabPx(a.x, a.y, a.width, a.height);
    s.drawImagePx(before, 0, 0);
    s.foreColor = colour;
    s.font = font;
    return shot;
}

void FrmGraph::saveTo(const std::filesystem::path& path)
{
    if (isBitmapName(path)) {
        store_.window.lblGuide = "ファイル書き込み中";
        const bool written = writeBmpFile(picture(), path);
        store_.window.lblGuide.clear();
        if (!written)
            showMessage(kSaveCaption, "UK000", kSaveFailed);
        return;
    }
    const GraphDataFileTexts texts{lblTitle.caption, lblCaption.caption, lblComent.caption};
    if (!writeGraphFile(path, graphDataFileText(store_.graph, request_.inputs, texts)))
        showMessage(kSaveCaption, "UK001", kSaveFailed);
}

void FrmGraph::onSave()
{
    ui::FileDialogRequest req;
    req.save = true;
    req.title = "グラフデータの保存";
    req.filter = "Text Data Files (*.txt)|*.txt|Bit Map Files (*.bmp)|*.bmp";
    req.fileName = lastSaveName_.string();
    req.hideReadOnly = true;
    req.overwritePrompt = true; // replacing a file the user did not mean to lose asks first
    const std::optional<ui::FileDialogResult> chosen = ui::host().fileDialog(req);
    if (!chosen || chosen->paths.empty())
        return;
    lastSaveName_ = chosen->paths.front();
    saveTo(lastSaveName_);
}

void FrmGraph::onCopy()
{
    const draw::Image shot = picture();
    if (!shot.isNull())
        ui::host().setClipboardImage(shot);
}

} // namespace kv::prepost
