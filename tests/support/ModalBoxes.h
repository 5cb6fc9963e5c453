// SPDX-License-Identifier: MIT
// Lets a test see and answer the modal message boxes that the tool shows.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <vector>

namespace kalvetor::testing {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;        // the buttons' texts
};

// While it lives, every modal QMessageBox that comes up is recorded and
// answered with its first button.
class ModalBoxAnswerer : public QObject {
public:
    ModalBoxAnswerer();
    const std::vector<SeenBox>& Seen() const { return seen_; }
    QStringList Texts() const;

private:
    void Poll();
    QTimer timer_;
    std::vector<SeenBox> seen_;
};

}  // namespace kalvetor::testing
