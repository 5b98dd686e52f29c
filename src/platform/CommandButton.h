#pragma once
// A push button with a picture and a caption. Narrow, tall buttons show
// the caption under the picture, wide ones beside it. Screen readers read
// the caption and can press it like any button.

#include <QToolButton>

namespace quorvid {

class CommandButton : public QToolButton {
    Q_OBJECT
public:
    CommandButton(const QString &caption, const QIcon &icon, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace quorvid
