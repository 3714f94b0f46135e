// Fuzz target over the PLY reader plug-in's path from a file to drawn geometry: the input is
// written to a file and read by the plug-in (custom vertex properties mapped as the input's
// property names choose), and the geometry it gives is sized, picked and drawn on a headless
// window the way a viewer uses a loaded scene.
// The scene graph's log names a member "emit": its header comes before Qt's macro of that name.
#include "OSGImage.h"
#include "OSGInit.h"
#include "OSGLog.h"
#include "OSGThread.h"
#include "SceneFileUse.h"

#include "Cloudsip.h"
#include "LoadPLYDialog.h"
#include "Logger.h"
#include "TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Rig
{
    QApplication* application = nullptr;
    Cloudsip* reader = nullptr;
    std::string input;
};

// Never destroyed: the process ends with the fuzzer.
Rig* theRig = nullptr;

// Ticks every custom property's row. The slot is picked by the first character of the property's
// name and the component by the last one, so inputs choose them (and can send four properties
// into one slot).
int answerDialog(LoadPLYDialog& dialog)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.propertyArea->layout());
    for (int row = 0; grid && row < grid->rowCount(); ++row) {
        QLayoutItem* cells[3] = {grid->itemAtPosition(row, 0), grid->itemAtPosition(row, 1),
                                 grid->itemAtPosition(row, 2)};
        if (!cells[0] || !cells[1] || !cells[2])
            continue;
        auto* check = qobject_cast<QCheckBox*>(cells[0]->widget());
        auto* slot = qobject_cast<QComboBox*>(cells[1]->widget());
        auto* component = qobject_cast<QComboBox*>(cells[2]->widget());
        if (!check || !slot || !component || slot->count() == 0 || component->count() == 0)
            continue;
        const QByteArray name = check->text().toUtf8();
        const auto first = static_cast<unsigned char>(name.isEmpty() ? 0 : name.front());
        const auto last = static_cast<unsigned char>(name.isEmpty() ? 0 : name.back());
        check->setChecked(true);
        slot->setCurrentIndex(first % slot->count());
        component->setCurrentIndex(last % component->count());
    }
    return QDialog::Accepted;
}

bool writeInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(theRig->input.c_str(), "wb");
    if (!file)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

// Called by libFuzzer only: the widget application (offscreen without a display), the scene
// graph and the reader are set up once, with silent logs. The input file lies in a folder of its
// own beside a small texture, "texture.png", that inputs can name.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "CloudsipFuzzer";
    static char* argv[] = {name, nullptr};
    theRig = new Rig;
    theRig->application = new QApplication(argc, argv);
    Logger::PrivateUtil::getLogger(new Logger::Kit::MultiplexLogger);
    OSG::osgLog().setLogType(OSG::LOG_NONE);
    if (!OSG::osgInit(0, nullptr))
        return 1;
    OSGFuzz::prepareSceneUse();

    // Removed with the process's static objects when the fuzzer ends.
    static VyrTest::TempDir folderHolder;
    const std::filesystem::path& folder = folderHolder.path();
    theRig->input = (folder / "input.ply").string();
    {
        OSG::ImageRecPtr texture = OSG::Image::create();
        const OSG::UInt8 pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        texture->set(OSG::Image::OSG_RGBA_PF, 2, 2, 1, 1, 1, 0.0, pixels);
        texture->write((folder / "texture.png").string().c_str());
    }
    OSG::commitChangesAndClear();

    theRig->reader = new Cloudsip(nullptr, nullptr, nullptr);
    theRig->reader->setDialogRunner(answerDialog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!theRig || !theRig->reader || !writeInput(data, size))
        return 0;
    {
        OSG::NodeRecPtr node = theRig->reader->read(theRig->input);
        OSGFuzz::useScene(node);
    }
    // Clearing also forgets the creation records, which would otherwise pile up.
    OSG::commitChangesAndClear();
    return 0;
}
