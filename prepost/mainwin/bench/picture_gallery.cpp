// A manual tool: the program Vorel04, offscreen, draws a few models that are easy to draw
// wrongly in drawing methods 2 to 7 through its own Draw command, and saves the main window
// of each as a PNG file to look at: a ring of 24 hexahedra, an L of three cubes, a step of
// three cubes seen from below, a concave U, the shipped electromagnet example (also in the
// front, side and top views and two obliques turned about the view axis), two cubes with
// one corner raised (a warped face), a half model (an L mirrored in x = 0) in the front, top
// and side views and turned about x alone, its symmetry plane edge-on, a pile of warped
// hexahedra, and two cubes whose faces' sides fall on common lines at a whole-number view.
//
//   cmake --build build --target picture_gallery && build/bench/picture_gallery [folder]
// (the folder defaults to build/gallery; settings go to a config folder inside it).
#include "platform/qt/tests/QtTestMain.h"
#include "platform/ui/UserInput.h"
#include "prepost/hiddenline/tests/PictureModels.h"
#include "prepost/mainwin/tests/ProgramOnQt.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

using namespace kv;
namespace fs = std::filesystem;

namespace {

struct Shot {
    const char* name;
    std::function<void(prepost::ModelStore&)> build; ///< empty: the model the program opened
    double ax, ay, az;
};

/// A shot's model from a lattice of cubes.
std::function<void(prepost::ModelStore&)> onLattice(std::function<void(prepost::test::Lattice&)> build)
{
    return [build](prepost::ModelStore& s) {
        prepost::test::Lattice lattice{s};
        build(lattice);
    };
}

/// A pile of hexahedra whose corners moved by up to a fifth of their side.
void warpedPile(prepost::ModelStore& s) { prepost::test::randomPile(s, 205, {.nx = 3, .ny = 3, .nz = 3, .warp = 0.2}); }

/// An L of three cubes mirrored in the plane x = 0: a half model.
void halfModel(prepost::ModelStore& s)
{
    prepost::test::Lattice lattice{s};
    prepost::test::lShape(lattice);
    std::mt19937 g(1);
    prepost::test::mirror(s, {prepost::Point3{1, 0, 0}}, g);
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(KV_BIN_DIR).parent_path() / "gallery";
    fs::create_directories(out / "config");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("XDG_CONFIG_HOME", (out / "config").c_str(), 1);
    setenv("KV_CONSOLE", "1", 1);
    const fs::path example = fs::path(KV_BIN_DIR).parent_path() / "examples" / "electromagnet.kdf";

    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    mainwin::testing::ProgramOnQt run({example.string()});
    if (!run.start()) {
        std::fputs("picture_gallery: the main window did not open\n", stderr);
        return 1;
    }
    auto& host = run.host;
    auto& w = run.program.frmMain;
    auto& store = run.program.store;
    w.setClientSize(900 * draw::screenTwipsPerPixel, 700 * draw::screenTwipsPerPixel);
    QWidget* window = host.windowOf(w);

    using prepost::test::Lattice;
    const Shot shots[] = {
        {"electromagnet", {}, 30, 30, 0},
        // The views users pick first, and two obliques turned about the view axis: the core's
        // sides seen edge-on behind the coil, its corners end-on under the armature, the
        // coil's back bar behind its front bar.
        {"electromagnet_front", {}, -90, 0, 0},
        {"electromagnet_side", {}, -90, -90, 0},
        {"electromagnet_top", {}, 0, 0, 0},
        {"electromagnet_oblique_75_30", {}, -75, 0, -30},
        {"electromagnet_oblique_45_45", {}, -45, 0, -45},
        {"ring24", onLattice([](Lattice& l) { prepost::test::ring(l, 24); }), 35, -25, 10},
        {"l_shape", onLattice(prepost::test::lShape), 30, -35, 20},
        {"step_from_below", onLattice(prepost::test::stepOfThree), 150, 30, 0},
        {"u_shape", onLattice(prepost::test::concaveU), 40, -20, 15},
        {"raised_corner", onLattice(prepost::test::twoCubesOneCornerRaised), 30, -35, 20},
        {"half_model_front", halfModel, 0, 0, 0},
        {"half_model_top", halfModel, 90, 0, 0},
        {"half_model_side", halfModel, 0, 90, 0},
        {"half_model_turned_about_x", halfModel, 30, 0, 0},
        {"warped_pile", warpedPile, 30, -35, 20},
        {"translated_cubes", onLattice([](Lattice& l) {
             l.hex(0, 0, 0);
             l.hex(-2, -2, 2);
         }), -45, 30, 0},
    };
    for (const Shot& shot : shots) {
        if (shot.build) {
            store.nodes = prepost::NodeTable{};
            store.elements = prepost::ElementTable{};
            store.symmetry.clearPlanes();
            store.image.clear();
            store.draw.wholeSymmetricModel = 0;
            shot.build(store);
            // One group per element, so each shows in its own palette colour.
            for (std::int32_t e = 1; e <= store.elements.count; ++e)
                store.elements.group[std::size_t(e)] = e;
            for (std::int32_t e = 1; e <= store.image.elementCount; ++e)
                store.image.elements.group[std::size_t(e)] = e;
        }
        store.view.angleX = shot.ax, store.view.angleY = shot.ay, store.view.angleZ = shot.az;
        prepost::computeViewMatrix(store.view);
        store.caches = prepost::DrawCacheFlags{};
        ui::choose(w.menu("mnuFit"));
        for (int method = 2; method <= 7; ++method) {
            store.draw.drawMethod = static_cast<std::int16_t>(method);
            ui::choose(w.menu("mnuDraw"));
            host.syncAll();
            QCoreApplication::processEvents();
            const fs::path file = out / (std::string(shot.name) + "_method" + std::to_string(method) + ".png");
            if (!window->grab().toImage().save(QString::fromStdString(file.string())))
                std::fprintf(stderr, "picture_gallery: cannot write %s\n", file.c_str());
        }
    }
    store.file.modelModified = 0; // leave without the question
    ui::choose(w.menu("mnuPstop"));
    std::printf("pictures in %s\n", out.c_str());
    return 0;
}
