#pragma once
// The sub-form of bench_runtime's forms (SubAddress.ui), placed on several
// of them. In Qt's way it retranslates itself on a change of language; in
// Glotrix's it carries its own form component.
#include "ui_SubAddress.h"

#include <QEvent>
#include <QWidget>

namespace bench {
/// Which way the forms built now take their texts.
inline bool gQtWay = true;
} // namespace bench

class SubAddress : public QWidget {
    Q_OBJECT
public:
    explicit SubAddress(QWidget* parent = nullptr);
    Ui::SubAddress ui;

protected:
    void changeEvent(QEvent* e) override;
};
