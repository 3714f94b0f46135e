/*
 * Asks which screens the render window shall cover. A caller passes the list from desktopScreens
 * to the constructor, runs the dialog and, once it is accepted, reads selectedScreens. Box i
 * stands for entry i of that list, so the indexes only make sense for the screen order at the time
 * the list was taken.
 */
#include "ScreenSelectionDialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

ScreenSelectionDialog::ScreenSelectionDialog(const std::vector<Screen>& screens)
    : QDialog(nullptr)
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Select screens for render window full screen mode", this));
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Screen& screen = screens[i];
        auto* box = new QCheckBox(QString("Screen %1 (%2x%3)%4")
                                      .arg(i)
                                      .arg(screen.geometry.width())
                                      .arg(screen.geometry.height())
                                      .arg(screen.primary ? " (primary)" : ""),
                                  this);
        box->setChecked(screen.primary);
        layout->addWidget(box);
        // Pushed in list order, which selectedScreens relies on. The dialog owns the boxes as
        // their Qt parent; the vector only points to them.
        m_boxes.push_back(box);
    }
    auto* buttons = new QHBoxLayout();
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::vector<ScreenSelectionDialog::Screen> ScreenSelectionDialog::desktopScreens()
{
    std::vector<Screen> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->geometry(), screen == primary});
    return screens;
}

// Reads the boxes whichever button closed the dialog, so the caller must check the result code
// first.
std::vector<int> ScreenSelectionDialog::selectedScreens() const
{
    std::vector<int> selected;
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->isChecked())
            selected.push_back(static_cast<int>(i));
    return selected;
}
