// The colour-mapping pipeline's settings panel and the slots its controls reach.

#include "RenderPipelineColorMapping.h"

#include "Logger.h"
#include "SettingsRows.h"

#include "OSGThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace PipelineSettingsRows;

namespace {

// The order is the combo box's index, and the text itself is the value the stage receives, so
// renaming an entry changes what is set on the stage.
const char* const attributeNames[] = {"Position",  "Normal",    "VertexColor", "TexCoord0", "TexCoord1", "TexCoord2",
                                      "TexCoord3", "TexCoord4", "TexCoord5",   "TexCoord6", "TexCoord7"};
const char* const componentNames[] = {"x", "y", "z", "w"};

// The combo box's item text at the index; empty outside its items.
std::string itemText(const QComboBox* box, int index)
{
    return box ? box->itemText(index).toStdString() : std::string();
}

} // namespace

// Expects the stage to exist already, since the two initial selections are written to it here;
// without one they are just logged. The controls get their values before their signals are
// connected, so building the panel sets off no slot by signal.
void RenderPipelineColorMapping::createSettingsWidget()
{
    auto* dialog = new QDialog;
    m_settingsWidget = dialog;
    m_nameLabel = new QLabel(QString::fromStdString(getName()));

    m_attributeBox = new QComboBox;
    for (const char* name : attributeNames) {
        m_attributeNames.emplace_back(name);
        m_attributeBox->addItem(QString::fromLatin1(name));
    }
    m_attributeBox->setCurrentIndex(3);
    // Qt emits activated for a user's choice, not for setCurrentIndex, so the slot is called by
    // hand to bring the stage in line with the box. Index 3 is TexCoord0.
    selectColorMappedAttribute(3);
    connect(m_attributeBox, qOverload<int>(&QComboBox::activated), this,
            &RenderPipelineColorMapping::selectColorMappedAttribute);
    m_componentBox = new QComboBox;
    for (const char* name : componentNames)
        m_componentBox->addItem(QString::fromLatin1(name));
    m_componentBox->setCurrentIndex(0);
    // Called by hand for the same reason; index 0 hands x to the stage.
    selectColorMappedComponent(0);
    connect(m_componentBox, qOverload<int>(&QComboBox::activated), this,
            &RenderPipelineColorMapping::selectColorMappedComponent);

    // Both boxes start at 0 and run from -1e10 to 1e10 in steps of 0.1.
    m_minBox = spinBox(0.0, 1e10, -1e10, 0.1);
    m_maxBox = spinBox(0.0, 1e10, -1e10, 0.1);
    for (QDoubleSpinBox* box : {m_minBox, m_maxBox})
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &RenderPipelineColorMapping::minMaxValuesChanged);

    // Checked before they are connected: the stage keeps its own defaults until the user acts.
    auto passBox = [this](void (RenderPipelineColorMapping::*slot)(int)) {
        auto* box = new QCheckBox;
        box->setChecked(true);
        connect(box, &QCheckBox::stateChanged, this, slot);
        return box;
    };
    m_updateGBufferBox = passBox(&RenderPipelineColorMapping::setUpdateGBuffer);
    m_colorMappingPassBox = passBox(&RenderPipelineColorMapping::doColorMappingPass);
    m_finalPassBox = passBox(&RenderPipelineColorMapping::doFinalRenderingPass);

    auto* streamButton = new QPushButton(tr("Export stream"));
    auto* lasButton = new QPushButton(tr("Export LAS"));
    auto* tifButton = new QPushButton(tr("Export TIF"));
    // Qt calls slots in the order of connection, so a click first tries an export and then starts
    // the timer connected below.
    connect(streamButton, &QPushButton::clicked, this, &RenderPipelineColorMapping::setExportStream);
    connect(lasButton, &QPushButton::clicked, this, &RenderPipelineColorMapping::setExportLAS);
    connect(tifButton, &QPushButton::clicked, this, &RenderPipelineColorMapping::setExportTIF);

    // Ticks every 50 ms, about 20 times a second, once started; a tick calls setExportStream,
    // which does nothing without a pending request. As a child of the pipeline the timer is
    // deleted with it.
    m_streamTimer = new QTimer(this);
    m_streamTimer->setInterval(50);
    m_streamTimer->setSingleShot(false);
    connect(m_streamTimer, &QTimer::timeout, this, &RenderPipelineColorMapping::setExportStream);
    connect(streamButton, &QPushButton::clicked, m_streamTimer, qOverload<>(&QTimer::start));

    m_attributeBox->setObjectName("attributeComboBox");
    m_componentBox->setObjectName("componentComboBox");
    m_minBox->setObjectName("minSpinBox");
    m_maxBox->setObjectName("maxSpinBox");
    m_updateGBufferBox->setObjectName("updateGBufferCheckBox");
    m_colorMappingPassBox->setObjectName("colorMappingPassCheckBox");
    m_finalPassBox->setObjectName("finalPassCheckBox");
    streamButton->setObjectName("exportStreamButton");
    lasButton->setObjectName("exportLASButton");
    tifButton->setObjectName("exportTIFButton");

    auto* layout = new QVBoxLayout;
    layout->addWidget(m_nameLabel);
    layout->addLayout(labelledRow(tr("Color Mapped Attribute:"), {m_attributeBox, m_componentBox}));
    layout->addLayout(labelledRow(tr("Minimum value:"), {m_minBox}));
    layout->addLayout(labelledRow(tr("Maximum value:"), {m_maxBox}));
    layout->addLayout(labelledRow(tr("Update GBuffer"), {m_updateGBufferBox}));
    layout->addLayout(labelledRow(tr("Apply Color Mapping"), {m_colorMappingPassBox}));
    layout->addLayout(labelledRow(tr("Display final FBO"), {m_finalPassBox}));
    layout->addLayout(labelledRow(QString(), {streamButton}));
    layout->addLayout(labelledRow(QString(), {lasButton}));
    layout->addLayout(labelledRow(QString(), {tifButton}));
    // The controls were made without a parent; Qt gives them one when the layout that holds them
    // is installed on the dialog.
    setTopAlignedLayout(dialog, layout);
}

// Turns the index back into the text the stage takes. An index outside the box gives an empty
// name, which is still set.
void RenderPipelineColorMapping::selectColorMappedAttribute(int attribute)
{
    const std::string name = itemText(m_attributeBox, attribute);
    VLOG_INFO << "RenderPipelineColorMapping::selectColorMappedAttribute: Selecting attribute for color mapping "
              << name;
    if (m_stage)
        m_stage->editSFColorMappedAttribute()->setValue(name);
    // Without the commit the edited field would stay pending in OpenSG's change list.
    OSG::commitChanges();
}

// Works as selectColorMappedAttribute does, for the one component taken from the attribute.
void RenderPipelineColorMapping::selectColorMappedComponent(int component)
{
    const std::string name = itemText(m_componentBox, component);
    VLOG_INFO << "RenderPipelineColorMapping::selectColorMappedComponent: Selecting component for color mapping "
              << name;
    if (m_stage)
        m_stage->editSFColorMappedComponent()->setValue(name);
    OSG::commitChanges();
}

void RenderPipelineColorMapping::minMaxValuesChanged()
{
    // Either box leads here and both values are read again, so the range goes out as a pair:
    // setting the maximum to 5 with the minimum at 0 sends 0 and 5.
    applyColorMappingRange(ColorMappingEvent(float(m_minBox->value()), float(m_maxBox->value()), false, 0));
}

// The argument is Qt's check state, 0 for unchecked and 2 for checked, hence the test against 0
// and not against 1.
void RenderPipelineColorMapping::setUpdateGBuffer(int updateGBuffer)
{
    if (m_stage)
        m_stage->setUpdateGBuffer(updateGBuffer != 0);
    logPassSwitch("setUpdateGBuffer", updateGBuffer);
}

void RenderPipelineColorMapping::doColorMappingPass(int doColorMappingPass)
{
    if (m_stage)
        m_stage->setDoColorMappingPass(doColorMappingPass != 0);
    logPassSwitch("doColorMappingPass", doColorMappingPass);
}

void RenderPipelineColorMapping::doFinalRenderingPass(int doFinalRenderingPass)
{
    if (m_stage)
        m_stage->setDoFinalRenderPass(doFinalRenderingPass != 0);
    logPassSwitch("doFinalRenderingPass", doFinalRenderingPass);
}

// Writes the raw check state, so a pass switched on shows as 2 in the log.
void RenderPipelineColorMapping::logPassSwitch(const char* what, int state)
{
    VLOG_INFO << " RenderPipelineColorMapping::" << what << ": " << state;
}
