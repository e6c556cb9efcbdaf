#include "AccountEditorRoute.h"

#include "ledger/forms/uFinaAcct.h"
#include "ledger/forms/uFinaInfoEdit.h"
#include "ledger/forms/uFinaInfoSelect.h"
#include "store/forms/uFuncForms.h"

#include <QEvent>

namespace tavenor::app {

AccountEditorRoute::AccountEditorRoute(ledger::TFinaInfoEditForm* editor,
                                       ledger::TFinaInfoSelectForm* picker, QObject* parent)
    : QObject(parent), editor_(editor), picker_(picker) {
    editor->installEventFilter(this);
    connect(picker, &ledger::TFinaInfoSelectForm::addAccountRequested, this,
            &AccountEditorRoute::openForPicker);
    connect(editor, &ledger::TFinaInfoEditForm::saved, this,
            [this] { savedAsker_ = std::exchange(asker_, Asker::Nobody); });
    connect(editor, &ledger::TFinaInfoEditForm::cancelled, this, [this] { asker_ = Asker::Nobody; });
}

void AccountEditorRoute::openForPicker(int finaTypeId) {
    asker_ = Asker::Picker;
    // A window of its own over the program: sized to its fields (it may have been stretched
    // on its page), wholly on the screen, and taking the typing at once.
    QWidget* owner = picker_->parentWidget() ? picker_->parentWidget()->window() : nullptr;
    editor_->setParent(owner, Qt::Dialog);
    editor_->openNew(finaTypeId);
    editor_->adjustSize();
    editor_->resize(editor_->sizeHint());
    store::placeOnScreen(editor_, owner);
    editor_->raise();
    editor_->activateWindow();
    // The field the dialog chose (the name) takes the typing now that its window is active.
    if (QWidget* field = editor_->focusWidget())
        field->setFocus(Qt::ActiveWindowFocusReason);
}

bool AccountEditorRoute::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::ParentChange &&
        qobject_cast<ledger::TFinaAcctPage*>(editor_->parentWidget()))
        asker_ = Asker::Page;
    return QObject::eventFilter(watched, event);
}

} // namespace tavenor::app
