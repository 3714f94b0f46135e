#pragma once
// The question before the render window goes full screen: which screens it shall cover. One check
// box per screen, labelled "Screen <index> (<width>x<height>)" and " (primary)" for the primary
// screen, which starts checked; OK and Cancel.

#include <QDialog>
#include <QRect>

#include <vector>

class QCheckBox;

class ScreenSelectionDialog : public QDialog
{
    Q_OBJECT

public:
    struct Screen
    {
        QRect geometry;
        bool primary;
    };

    explicit ScreenSelectionDialog(const std::vector<Screen>& screens);

    // The screens of the desktop, in screen order.
    static std::vector<Screen> desktopScreens();

    // The indexes of the checked boxes, ascending.
    std::vector<int> selectedScreens() const;
    const std::vector<QCheckBox*>& screenBoxes() const { return m_boxes; }

private:
    std::vector<QCheckBox*> m_boxes;
};
