/*
 * Passes each question unchanged to Qt and returns its answer. The calls block in a nested event
 * loop until the user is done, so other slots of the window may run before one returns.
 */
#include "UserDialogs.h"

#include <QDialog>
#include <QFileDialog>

UserDialogs::~UserDialogs() = default;

QString UserDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter, QString* selectedFilter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter, selectedFilter);
}

QString UserDialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter, QString* selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, selectedFilter);
}

int UserDialogs::exec(QDialog& dialog)
{
    return dialog.exec();
}
