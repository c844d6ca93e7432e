#pragma once

#include <QProxyStyle>

// The desktop's style, with the focus frame drawn on every push button that
// has the focus. Some styles, Fusion among them, draw the focused button
// and the default button alike, so that the focus on the default button
// cannot be seen; the frame tells them apart.
class tcFocusFrameStyle : public QProxyStyle {
public:
    tcFocusFrameStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};
