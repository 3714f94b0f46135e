#pragma once
// The modal questions a main window asks the user: file names and dialogs run with exec(). A
// window asks through one of these objects, so tests can answer in place of the user and nothing
// ever blocks them. The default asks through Qt's standard file dialogs and QDialog::exec.

#include <QString>

class QDialog;
class QWidget;

class UserDialogs
{
public:
    virtual ~UserDialogs();

    // The chosen file, or a null string when the user cancelled. `selectedFilter`, when given,
    // holds the filter entry to preselect and receives the one chosen.
    virtual QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter, QString* selectedFilter);
    virtual QString getSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter, QString* selectedFilter);
    // Runs the dialog (a message box too) modally; its result code (QDialog::Accepted or Rejected).
    virtual int exec(QDialog& dialog);
};
