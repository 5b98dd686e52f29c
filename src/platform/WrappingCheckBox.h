#pragma once
// A check box whose caption wraps onto further lines within its width, as
// the settings dialog's long captions do. The whole box takes the click.

#include <QCheckBox>

namespace quorvid {

class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

} // namespace quorvid
