// Services of the headless host: message boxes, dialogs, pages.
#include "platform/ui/HeadlessHost.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kv::ui;

TEST(HeadlessHost, messageBoxesAreRecordedAndEnterGivesTheDefaultButton)
{
    HeadlessHost h;
    HostScope scope(h);
    EXPECT_EQ(msgBox("note"), MsgResult::Ok);  // an Ok box needs no responder
    h.respondToMessageBox(HeadlessHost::pressEnter());
    EXPECT_EQ(msgBox("IK103\r\r…", MsgButtons::YesNo, "KAVRO Moment", 1), MsgResult::No);
    h.respondToMessageBox(HeadlessHost::answer(MsgResult::Yes));
    EXPECT_EQ(msgBox("q", MsgButtons::YesNo), MsgResult::Yes);
    EXPECT_THROW(msgBox("nobody answers", MsgButtons::YesNo), UnexpectedInteraction);
    h.respondToMessageBox(HeadlessHost::answer(MsgResult::Cancel));
    EXPECT_THROW(msgBox("no cancel here", MsgButtons::YesNo), UnexpectedInteraction);
    ASSERT_EQ(h.messageBoxes().size(), 5u);
    EXPECT_EQ(h.messageBoxes()[1].title, "KAVRO Moment");
}

TEST(HeadlessHost, dialogsReportCancelAsNothing)
{
    HeadlessHost h;
    HostScope scope(h);
    h.respondToFileDialog(std::nullopt);
    h.respondToFileDialog(FileDialogResult{{"/tmp/a.kdf"}, 1});
    FileDialogRequest q;
    q.title = "開く";
    q.filter = "Model Files (*.kdf)|*.kdf|All Files (*.*)|*.*";
    EXPECT_FALSE(h.fileDialog(q));
    EXPECT_EQ(h.fileDialog(q)->paths.front(), "/tmp/a.kdf");
    q.save = true;
    q.defaultExt = "kdf";
    h.respondToFileDialog(FileDialogResult{{"/tmp/new"}, 1});
    EXPECT_EQ(h.fileDialog(q)->paths.front(), "/tmp/new.kdf");
    q.save = false;
    q.fileMustExist = true;
    h.respondToFileDialog(FileDialogResult{{"/nonexistent/model.kdf"}, 1});
    EXPECT_THROW(h.fileDialog(q), UnexpectedInteraction);
    h.respondToColourDialog(kv::draw::rgb(1, 2, 3));
    EXPECT_EQ(h.colourDialog(0), kv::draw::rgb(1, 2, 3));
    EXPECT_THROW(h.inputBox("p", "t", ""), UnexpectedInteraction);
    EXPECT_TRUE(h.allResponsesUsed());
}

TEST(HeadlessHost, pagesRecordEachSheetAtEndDoc)
{
    HeadlessHost h;
    HostScope scope(h);
    auto page = h.openPage(PrintSetup{});
    ASSERT_TRUE(page);
    EXPECT_NEAR(page->paperWidthTwips(), 210 * 56.7, 1e-9);
    page->line(0, 0, 1000, 1000);
    page->newPage();
    page->circle(500, 500, 100);
    EXPECT_TRUE(page->endDoc());
    ASSERT_EQ(h.printedSheets().size(), 2u);
    EXPECT_EQ(h.printedSheets()[1].front().kind, kv::draw::Primitive::Kind::Circle);
}

// The filter chooses the format of a name typed without extension in a save dialog.
TEST(FileDialogRequest, aSaveDialogsChosenFilterGivesTheExtension)
{
    struct Case {
        const char* name;
        const char* filter;
        const char* defaultExt;
        int chosen;
        const char* extension;
    };
    const Case cases[] = {
        {"second filter", "Text Data Files (*.txt)|*.txt|Bit Map Files (*.bmp)|*.bmp", "", 2, "bmp"},
        {"first filter", "Text Data Files (*.txt)|*.txt|Bit Map Files (*.bmp)|*.bmp", "", 1, "txt"},
        {"all files keeps the default", "Bit Map Files (*.bmp)|*.bmp|All Files (*.*)|*.*", "bmp", 2, "bmp"},
        {"a list of patterns names none", "Models (*.kdf;*.KDF)|*.kdf;*.KDF", "kdf", 1, "kdf"},
        {"a filter out of range", "Bit Map Files (*.bmp)|*.bmp", "", 3, ""},
        {"no filter", "", "txt", 1, "txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::ui::FileDialogRequest r;
        r.save = true;
        r.filter = c.filter;
        r.defaultExt = c.defaultExt;
        EXPECT_EQ(r.extensionFor(c.chosen), c.extension);
    }
}

// The PDF file proposed for a print: beside the document, named after it; the last job's file
// again for the same document, the new document's own for another one.
TEST(PrintSetup, proposesThePdfFileBesideTheDocumentAndFollowsAnotherDocument)
{
    PrintSetup s;
    s.setDocument("magnet", "/models/a");
    EXPECT_EQ(s.outputFile, "");  // no file job yet: the dialog proposes one if it wants
    EXPECT_EQ(s.proposedPdfFile(), "/models/a/magnet.pdf");

    s.outputFile = "/elsewhere/my view.pdf";  // the user chose this file for the last job
    s.setDocument("magnet", "/models/a");
    EXPECT_EQ(s.outputFile, "/elsewhere/my view.pdf");

    struct Case {
        const char* name;
        const char* document;
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {{"another model", "coil", "/models/b", "/models/b/coil.pdf"},
                          {"the same name saved elsewhere", "coil", "/models/c", "/models/c/coil.pdf"},
                          {"the graph of a model", "coil-graph", "/models/c", "/models/c/coil-graph.pdf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.setDocument(c.document, c.folder);
        EXPECT_EQ(s.outputFile, c.expected);
    }

    // A document without a file goes to the working folder; one without a name is "print".
    const std::string here = std::filesystem::current_path().string();
    s.setDocument("", "");
    EXPECT_EQ(s.outputFile, (std::filesystem::path(here) / "print.pdf").string());
}
