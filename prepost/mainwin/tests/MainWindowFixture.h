#pragma once
// The main window on the headless host with a private temporary folder, a memory settings
// store and recorded messages, and small model files written for it.
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/UserInput.h"
#include "prepost/mainwin/FrmMain.h"
#include "prepost/windowapi/FrmInf.h"
#include "testsupport/ModelBuilder.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace kv::mainwin::testing {

namespace fs = std::filesystem;

inline std::string fileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeText(const fs::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

/// An iron block (group 1) beside a copper block carrying current (group 2): the solver
/// solves it in a moment. The iron is `ironLayers` elements stacked along z, numbered from
/// the bottom, each with nodes of its own; the copper is the last element.
inline void writeSmallModel(const fs::path& path, int ironLayers = 1)
{
    solver::testing::ModelBuilder b;
    for (int k = 0; k < ironLayers; ++k)
        b.box({0, 0, 0.1 * k / ironLayers}, {0.1, 0.1, 0.1 * (k + 1) / ironLayers}, 1, 1, 1);
    b.box({0.2, 0, 0}, {0.3, 0.1, 0.1}, 1, 2, 2);
    b.material(1, "IRON-1000");
    b.material(2, "COPPER");
    b.current(2, {0, 0, 1e6});
    b.write(path);
}

/// An executable shell script standing in for a program of the program folder.
inline void writeScript(const fs::path& path, const std::string& body)
{
    writeText(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
}

/// The files of a folder whose names start with `prefix`.
inline std::vector<std::string> filesStartingWith(const fs::path& folder, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            out.push_back(e.path().filename().string());
    return out;
}

struct MainWindowTest : ::testing::Test {
    solver::testing::PrivateTempDir tmp;
    solver::testing::TempFolder dir;
    ui::HeadlessHost host;
    ui::HostScope scope{host};
    prepost::ModelStore store;
    prepost::MemorySettingsStore settings;
    prepost::RecordingMessageSink messages;
    std::unique_ptr<FrmMain> w;
    fs::path programFolder = KV_BIN_DIR;
    fs::path cwd = fs::current_path();

    MainWindowTest()
    {
        host.onUnexpected = [](const std::string& what) { ADD_FAILURE() << what; };
        setenv("KV_CONSOLE", "1", 1);
    }
    ~MainWindowTest() override
    {
        w.reset();
        fs::current_path(cwd);  // the file commands move it into folders the test removes
        prepost::setMessagePointerOwner(nullptr);
    }
    /// Makes and shows the window with these arguments and drawing services.
    void start(std::vector<std::string> arguments = {}, prepost::DrawServices services = {})
    {
        w = std::make_unique<FrmMain>(store, prepost::ProgramEnvironment{programFolder}, settings,
                                      std::move(services));
        w->setMessageSink(messages);
        w->arguments = std::move(arguments);
        w->solverPollMs = 10;
        w->show();
    }
    std::vector<std::string>& calls() { return *w->services().calls; }
    void choose(const std::string& item) { ui::choose(w->menu(item)); }
    void clickTool(const std::string& key) { Toolbar().clickButton(*Toolbar().button(key)); }
    ui::Toolbar& Toolbar() { return w->Toolbar1; }
    /// A question answered Yes or No, checking its code.
    void answer(const std::string& code, bool yes)
    {
        host.respondToMessageBox([code, yes](const ui::MessageBoxRequest& r) {
            EXPECT_EQ(r.text.substr(0, code.size()), code);
            EXPECT_EQ(r.title, "KAVRO Moment");
            EXPECT_EQ(r.defaultResult(), ui::MsgResult::No);
            return yes ? ui::MsgResult::Yes : ui::MsgResult::No;
        });
    }
};

} // namespace kv::mainwin::testing
