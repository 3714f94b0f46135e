#include "ClearLayout.h"

#include <QLayout>
#include <QWidget>

void clearLayout(QLayout* layout)
{
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            clearLayout(nested);
        } else if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt hands the item over: the widget wrapper, spacer or emptied nested layout goes.
        delete item;
    }
}
