#pragma once
// A batch window on the headless host: the model files the start-up dialog returns, and a
// watch loop that advances the virtual clock while real solver processes run.
#include "batch/ContCalc.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/UserInput.h"
#include "prepost/windowapi/FrmInf.h"
#include "testsupport/FakeOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace kv::batch::testing {

struct BatchFixture : ::testing::Test {
    ui::HeadlessHost host;
    ui::HostScope scope{host};
    BatchOptions options;
    std::unique_ptr<ContCalc> window;

    BatchFixture()
    {
        host.onUnexpected = [](const std::string& what) { ADD_FAILURE() << what; };
    }
    ~BatchFixture() override
    {
        if (window && window->isLoaded() && window->runState().phase == 0)
            window->unload();
    }

    /// Opens the window: the start-up dialog returns each group of paths once, then Cancel.
    ContCalc& open(const std::vector<std::vector<std::string>>& answers, std::vector<std::string> commandLine = {},
                   std::filesystem::path programFolder = KV_BIN_DIR)
    {
        for (const auto& paths : answers)
            host.respondToFileDialog(ui::FileDialogResult{paths, 1});
        host.respondToFileDialog(std::nullopt);
        window = std::make_unique<ContCalc>(options, std::move(commandLine));
        window->programFolder = std::move(programFolder);
        window->show();
        return *window;
    }

    /// Runs the window's timer until `done` holds: the virtual clock moves one timer period
    /// per poll while the real solver processes get a little real time. Bounded.
    bool watchUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(120))
    {
        return solver::testing::runTimersUntil(host, done, limit, 250);
    }
    bool watchUntilIdle() { return watchUntil([this] { return window->runState().phase == 0; }); }

    /// The code and text of the next message box, answered with Ok.
    struct ShownMessage {
        std::string code, text;
    };
    void keepNextMessage(ShownMessage& into)
    {
        host.respondTo("frmInf", [&into](ui::Form& f) {
            auto& inf = static_cast<prepost::FrmInf&>(f);
            into = {inf.lblInfNo.caption, inf.lblInf.caption};
            ui::click(inf.Command1);
        });
    }

    std::vector<std::string> items() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < window->lstC_Calc_File.listCount(); ++i)
            out.push_back(window->lstC_Calc_File.list(i));
        return out;
    }
};

} // namespace kv::batch::testing
