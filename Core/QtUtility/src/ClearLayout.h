#pragma once
// Empties a layout: nested layouts recursively, widgets hidden, unparented and deleted by the
// event loop.

class QLayout;

void clearLayout(QLayout* layout);
