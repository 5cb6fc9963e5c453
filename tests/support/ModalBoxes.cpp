// SPDX-License-Identifier: MIT
#include "ModalBoxes.h"

#include <QAbstractButton>
#include <QApplication>

namespace kalvetor::testing {

ModalBoxAnswerer::ModalBoxAnswerer() {
    // Polls every 5 ms; a modal box runs its own event loop, and the timer still fires inside it.
    connect(&timer_, &QTimer::timeout, this, &ModalBoxAnswerer::Poll);
    timer_.start(5);
}

void ModalBoxAnswerer::Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The property marks a box once seen, so a box still visible after its click is neither
    // recorded nor answered twice.
    if (!box || !box->isVisible() || box->property("kvAnswered").toBool()) return;
    box->setProperty("kvAnswered", true);
    SeenBox seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    seen_.push_back(seen);
    // A box without buttons is recorded but left open.
    if (!box->buttons().isEmpty()) box->buttons().first()->click();
}

QStringList ModalBoxAnswerer::Texts() const {
    QStringList texts;
    for (const SeenBox& box : seen_) texts << box.text;
    return texts;
}

}  // namespace kalvetor::testing
