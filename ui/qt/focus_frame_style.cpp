#include "ui/qt/focus_frame_style.h"

#include <QApplication>
#include <QStyleOptionFocusRect>

// A style of the application's kind of its own: a proxy would otherwise take
// over the application's style object.
tcFocusFrameStyle::tcFocusFrameStyle() : QProxyStyle(QApplication::style()->name()) {}

// Styles that draw the frame themselves get it twice, in the same place.
void tcFocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton && (option->state & State_HasFocus)) {
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(*option);
        frame.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
        drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
    }
}
