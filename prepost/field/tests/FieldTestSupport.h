#pragma once
// Shared set-up of the field tests: a private folder per test, a store started with the
// standard materials of the program folder, models written with the solver's test builder
// (and solved by the real Torvane when asked), and the real field library of the build.
#include "testsupport/ModelBuilder.h"
#include "platform/ui/HeadlessHost.h"
#include "prepost/field/FieldLibrary.h"
#include "prepost/model/Defaults.h"
#include "prepost/model/Messages.h"
#include "prepost/model/ModelFile.h"
#include "prepost/model/ModelStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kv::prepost::test {

namespace fs = std::filesystem;
using solver::testing::ModelBuilder;

/// A fresh folder under the test temp folder, named after the running test.
fs::path freshFolder();

/// Runs Torvane of the program folder on `model` (console mode), with "-B" on `points`
/// when that is not empty. True when the run completed.
bool solveWithTorvane(const fs::path& model, const fs::path& points = {});

/// The headless host, the real library, and a store started as the program starts it.
class FieldTest : public ::testing::Test {
protected:
    FieldTest();
    ~FieldTest() override;

    /// Writes the model and opens it as the File Open command does.
    void open(const ModelBuilder& b);
    /// Writes the model, solves it with Torvane (with "-B" on `points` when given) and
    /// opens the solved file.
    void solveAndOpen(const ModelBuilder& b, const fs::path& points = {});

    /// Answers the next `count` message boxes (frmInf) with Ok, remembering them; a message
    /// box nobody expected fails the test.
    void answerMessages(int count = 1);
    /// Codes of the message boxes shown (frmInf) in order.
    std::vector<std::string> messageCodes() const { return codes_; }
    /// Captions of the message boxes shown, in order.
    std::vector<std::string> messageCaptions() const { return captions_; }

    ui::HeadlessHost host;
    ui::HostScope scope{host};
    fs::path dir = freshFolder();
    RecordingMessageSink sink;
    ProgramEnvironment env{KV_BIN_DIR};
    ModelFileContext ctx{sink, env, nullptr, [] { return std::string("2026/01/02 03:04:05"); }};
    ModelStore store;
    fs::path modelPath = dir / "model.kdf";

private:
    std::vector<std::string> codes_, captions_;
};

/// The coordinates of node `node` of the store.
Point3 nodeOf(const ModelStore& store, std::int32_t node);

} // namespace kv::prepost::test
