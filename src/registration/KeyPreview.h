#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace registration {

// The key preview of the registration windows: the window sees each typed key
// before the control with the focus does. A letter goes on as its capital (to the control's own key filter, if any);
// command buttons get their keys unchanged. While switched off the keys go
// straight to the controls. Pasted letters become capitals as well.
class KeyPreview : public QObject {
public:
    explicit KeyPreview(QWidget *window);

    // Watches every control of the window made so far.
    void watchChildren();
    void setOn(bool on) { m_on = on; }
    bool isOn() const { return m_on; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    bool m_on = true;
    bool m_resending = false;
};

}  // namespace registration
