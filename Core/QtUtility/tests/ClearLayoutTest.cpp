/*
 * Builds a layout holding a widget, a nested layout and a stretch, then checks that clearing
 * empties it, detaches and hides the widgets, and leaves the outer layout itself on its host.
 */
#include "ClearLayout.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(ClearLayout, EmptiesNestedLayoutsAndDisposesOfWidgets)
{
    QWidget host;
    auto* outer = new QVBoxLayout(&host);
    QPointer<QWidget> top = new QLabel("top");
    outer->addWidget(top);
    auto* nested = new QHBoxLayout;
    outer->addLayout(nested);
    QPointer<QWidget> inner = new QLabel("inner");
    nested->addWidget(inner);
    outer->addStretch();
    host.show();

    clearLayout(outer);
    EXPECT_EQ(outer->count(), 0);
    for (QWidget* widget : {top.data(), inner.data()}) {
        ASSERT_NE(widget, nullptr); // deleted by the event loop, not at once
        EXPECT_EQ(widget->parent(), nullptr);
        EXPECT_TRUE(widget->isHidden());
    }
    // Asking for DeferredDelete by type delivers the pending deletions here, without a running
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(top.isNull());
    EXPECT_TRUE(inner.isNull());
    EXPECT_TRUE(host.findChildren<QLayout*>(QString(), Qt::FindDirectChildrenOnly).contains(outer));

    // A null layout must be accepted.
    clearLayout(nullptr);
}

} // namespace
