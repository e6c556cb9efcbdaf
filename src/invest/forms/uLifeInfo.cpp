/*
 * The 人生规划 page, built on TRegisterPage with MyMemo as its memo field. A birth date and a sex
 * choice feed initLifePlan, which fills dLifeInfo with a blank plan; clearPlan empties it. Both
 * run through QActions that tool buttons display. The grid lists the plan rows and lets only the
 * descriptive columns be edited; each edit is stored through setLifeField. There is no totals
 * rule, so the totals label is hidden.
 */
#include "uLifeInfo.h"

#include "invest/LifePlan.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace tavenor::invest {

TLifeInfoPage::TLifeInfoPage(TInvestEnv env, QWidget* parent)
    : TRegisterPage(std::move(env), QStringLiteral("MyMemo"), store::DataKind::Savings, parent) {
    setObjectName(QStringLiteral("TLifeInfoPage"));
    grid_->setObjectName(QStringLiteral("gridLifeInfo"));
    birth_ = new QDateEdit(QDate(1980, 1, 1), this);
    birth_->setObjectName(QStringLiteral("edtBirthDate"));
    birth_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    birth_->setCalendarPopup(true);
    male_ = new QRadioButton(kMale, this);
    male_->setObjectName(QStringLiteral("rbMale"));
    male_->setChecked(true);
    female_ = new QRadioButton(kFemale, this);
    female_->setObjectName(QStringLiteral("rbFemale"));
    init_ = new QAction(QStringLiteral("初始化"), this);
    init_->setObjectName(QStringLiteral("LifeInfoInitAction"));
    init_->setToolTip(QStringLiteral("生成一个空白的人生规划"));
    init_->setStatusTip(init_->toolTip());
    clear_ = new QAction(QStringLiteral("清除"), this);
    clear_->setObjectName(QStringLiteral("LifeInfoClearAction"));
    clear_->setToolTip(QStringLiteral("清空人生规划"));
    clear_->setStatusTip(clear_->toolTip());
    // Each tool button shows its action's text and triggers that action. The same actions are also
    // available to other widgets through initAction and clearAction.
    auto button = [this](QAction* action, const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(action);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    buttons_->addWidget(new QLabel(QStringLiteral("出生日期:"), this));
    buttons_->addWidget(birth_);
    buttons_->addWidget(new QLabel(QStringLiteral("性别:"), this));
    buttons_->addWidget(male_);
    buttons_->addWidget(female_);
    buttons_->addWidget(button(init_, "btnInit"));
    buttons_->addWidget(button(clear_, "btnClear"));
    buttons_->addStretch();
    totals_->hide();

    using store::ColumnKind;
    // Age, BeginDate and EndDate are shown but are not in the editable list below, so they come
    // only from initLifePlan.
    grid_->setColumns({{QStringLiteral("ID"), QStringLiteral("ID"), ColumnKind::Int, {}, 40, false},
                       {QStringLiteral("Age"), QStringLiteral("年龄"), ColumnKind::Int, {}, 40},
                       {QStringLiteral("BeginDate"), QStringLiteral("开始"), ColumnKind::Date, {}, 85},
                       {QStringLiteral("EndDate"), QStringLiteral("结束"), ColumnKind::Date, {}, 85},
                       {QStringLiteral("HomeArea"), QStringLiteral("家庭|住所"), ColumnKind::Text, {}, 70},
                       {QStringLiteral("HomePos"), QStringLiteral("家庭|身份"), ColumnKind::Text, {}, 60},
                       {QStringLiteral("HomeMark"), QStringLiteral("家庭|地位"), ColumnKind::Text, {}, 60},
                       {QStringLiteral("WorkArea"), QStringLiteral("职业|单位"), ColumnKind::Text, {}, 60},
                       {QStringLiteral("WorkPos"), QStringLiteral("职业|身份"), ColumnKind::Text, {}, 60},
                       {QStringLiteral("WorkMark"), QStringLiteral("职业|地位"), ColumnKind::Text, {}, 60},
                       {QStringLiteral("CommPos"), QStringLiteral("社会|身份"), ColumnKind::Text, {}, 60},
                       {QStringLiteral("CommMark"), QStringLiteral("社会|地位"), ColumnKind::Text, {}, 60},
                       {QStringLiteral("MyMoney"), QStringLiteral("拥有|金钱"), ColumnKind::Number, {}, 80},
                       {QStringLiteral("MyOwner"), QStringLiteral("拥有|幸福"), ColumnKind::Text, {}, 150},
                       {QStringLiteral("MyWish"), QStringLiteral("愿望"), ColumnKind::Text, {}, 130}});
    delegate_->setPickList(QStringLiteral("HomePos"), homePosList());
    delegate_->setPickList(QStringLiteral("WorkPos"), workPosList());
    delegate_->setPickList(QStringLiteral("CommPos"), commPosList());
    for (const char* mark : {"HomeMark", "WorkMark", "CommMark"})
        delegate_->setPickList(QString::fromLatin1(mark), markList());
    setEditable({QStringLiteral("HomeArea"), QStringLiteral("HomePos"), QStringLiteral("HomeMark"),
                 QStringLiteral("WorkArea"), QStringLiteral("WorkPos"), QStringLiteral("WorkMark"),
                 QStringLiteral("CommPos"), QStringLiteral("CommMark"), QStringLiteral("MyMoney"),
                 QStringLiteral("MyOwner"), QStringLiteral("MyWish")});
    // A plain statement with an explicit sort on ID. The tie-break is cleared because the sort
    // column already orders the rows.
    store::GridStatement statement;
    statement.sql = QStringLiteral("select * from dLifeInfo");
    statement.sort = {QStringLiteral("ID"), false};
    statement.tieBreak.clear();
    grid_->model()->setStatement(statement);
    connect(init_, &QAction::triggered, this, &TLifeInfoPage::initPlan);
    connect(clear_, &QAction::triggered, this, &TLifeInfoPage::clearPlan);
}

QString TLifeInfoPage::storeField(qint64 id, const QString& field, const QString& text) {
    // Passes the column name straight through. An empty result means the value was accepted.
    return setLifeField(env_.db, id, field, text);
}

void TLifeInfoPage::initPlan() {
    // Saves a pending memo first, since a re-initialisation replaces the rows.
    postMemo();
    // Asks for confirmation only when a plan already exists. An empty table is initialised without
    // a question.
    if (lifePlanCount(env_.db) > 0 && !env_.prompts.ask(kMsgLifeReinit))
        return;
    initLifePlan(env_.db, birth_->date(), male_->isChecked());
    reload();
}

void TLifeInfoPage::clearPlan() {
    // When the plan is empty there is nothing to clear, so no question is asked.
    if (lifePlanCount(env_.db) == 0 || !env_.prompts.ask(kMsgLifeClear))
        return;
    clearLifePlan(env_.db);
    reload();
}

} // namespace tavenor::invest
