#pragma once
// The input-mapping editor page for one mapper: one row per action, above "Load..." and
// "Save..." buttons that read and write mapping files the user picks.

#include "HIInputMapper.h"

#include "ui_InputMapperConfigFrame.h"

#include <QFrame>
#include <QString>

#include <vector>

namespace HI {
namespace GUI {

class InputMappingConfigurationElement;

class InputMappingConfiguration : public QFrame, private Ui_InputMapperConfigFrame
{
    Q_OBJECT

public:
    // Edits `mapping` in place, so it must outlive the page or the page must be detached first.
    explicit InputMappingConfiguration(InputMapper::InputActionToInputEventMapping* mapping);

    // Forgets the mapping (its mapper is going away) and disables the page and its rows.
    void detach();

signals:
    void contentChanged();

public slots:
    void saveBindingsToFile();
    void loadBindingsFromFile();

protected:
    // The file the user picks for loading or saving; empty when the dialog is cancelled.
    virtual QString chooseFile(bool forSaving);

private:
    InputMapper::InputActionToInputEventMapping* m_mapping;
    // Kept apart from the child list: a page may be detached by another library's copy of this
    // code, whose meta-objects would not find these rows among the children.
    std::vector<InputMappingConfigurationElement*> m_rows;
};

} // namespace GUI
} // namespace HI
