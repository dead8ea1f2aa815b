/*
 * Runs three clinic queries on the server and shows their answers in one shared scroll box. Each
 * click handler shows the box and its own panel, hides the other panel, sends its request with
 * CallRemote and then reads the answer from the broker's Results, so the read has to follow its
 * own call directly. The clinic load and the lost-to-follow-up query share pnlTWeek, so each
 * overwrites the other's answer. An event filter opens and closes the explanations as the mouse
 * passes over the query labels.
 */
#include "clinicqueries.h"

#include "calllayer.h"
#include "recordhost.h"
#include "statistics.h"
#include "uikit.h"

#include <QEvent>
#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace UiKit;

namespace {

// Every explanation gets the same place to the right of the query rows, so two open at once would
// cover each other. It starts hidden and is opened by eventFilter.
QFrame* Explanation(QWidget* parent, const char* name, const QString& text) {
    auto* panel = Named(new QFrame(parent), name, 250, 4, 350, 92);
    panel->setFrameShape(QFrame::Box);
    // A child frame does not paint its own background by default; without this the green set below
    // would not show.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xFF, 0xC0));
    panel->setPalette(p);
    auto* label = new QLabel(text, panel);
    label->setWordWrap(true);
    // Fills the 350 by 92 frame less a margin: 350 - 2 * 4 = 342 wide and 92 - 2 * 2 = 88 high. A
    // longer text needs both sizes raised.
    label->setGeometry(4, 2, 342, 88);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    panel->hide();
    return panel;
}

QPlainTextEdit* ResultMemo(QWidget* parent, const char* name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines wrap: the list never hides text behind a horizontal scroll bar.
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The two result panels share the box's height evenly, whatever the memos hold.
    memo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // The Ignored policy drops the memo's own size hints, so this is what stops the layout from
    // squeezing it to nothing.
    memo->setMinimumHeight(48);
    return memo;
}

// Replaces the whole text and puts the cursor at the start, so a long answer is shown from its
// first line.
void SetLines(QPlainTextEdit* memo, const QStringList& lines) {
    memo->setPlainText(lines.join('\n'));
    memo->moveCursor(QTextCursor::Start);
}

} // namespace

TClinicQueries::TClinicQueries(QWidget* parent) : QWidget(parent) {
    setObjectName("gbxClinicQueries");
    lblPercentInGoal = Label(this, "lblPercentInGoal", "Percent in Goal last", 4, 8, 112);
    edtXDays = Edit(this, "edtXDays", 118, 5, 34);
    // Three characters, so 999 is the largest number of days that fits.
    edtXDays->setMaxLength(3);
    edtXDays->setText("30");
    lblDays = Label(this, "lblDays", "days", 156, 8, 30);
    btnXPC = Button(this, "btnXPC", "&%", 192, 3, 50);

    lbl45DayLoad = Label(this, "lbl45DayLoad", "45 day clinic load: ", 4, 38, 112);
    btnTWeek = Button(this, "btnTWeek", "&Find", 192, 33, 50);

    lblLTFQuery = Label(this, "lblLTFQuery", "Pts lost to follow up", 4, 68, 112);
    edtLTF = Edit(this, "edtLTF", 118, 65, 34);
    edtLTF->setMaxLength(3);
    edtLTF->setText("30");
    lblLTFDays = Label(this, "lblLTFDays", "days", 156, 68, 30);
    btnLost = Button(this, "btnLost", "&Lost", 192, 63, 50);

    // The results take the page's width below the unlock row; the unlock list opens over them.
    sbxXPC = Named(new QScrollArea(this), "sbxXPC", 4, 134, 598, 218);
    // Lets the inner widget follow the box's size; the panels' layouts then have the full width to
    // wrap in.
    sbxXPC->setWidgetResizable(true);
    auto* inner = new QWidget();
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(2, 2, 2, 2);

    pnlPC = new QFrame(inner);
    pnlPC->setObjectName("pnlPC");
    auto* pc = new QVBoxLayout(pnlPC);
    pc->setContentsMargins(0, 0, 0, 0);
    lblXPC = new QLabel("Percent in Goal:", pnlPC);
    lblXPC->setObjectName("lblXPC");
    // A label takes no focus by default; the click handlers need this to move the focus to the
    // heading.
    lblXPC->setFocusPolicy(Qt::StrongFocus);
    lblXPC->setWordWrap(true);
    QFont bold = lblXPC->font();
    bold.setBold(true);
    lblXPC->setFont(bold);
    lblPtsNotAtGoal = new QLabel("Patients not at goal at last visit (or no last INR):", pnlPC);
    lblPtsNotAtGoal->setObjectName("lblPtsNotAtGoal");
    lblPtsNotAtGoal->setWordWrap(true);
    memXPC = ResultMemo(pnlPC, "memXPC");
    pc->addWidget(lblXPC);
    pc->addWidget(lblPtsNotAtGoal);
    pc->addWidget(memXPC, 1);
    pnlPC->hide();

    pnlTWeek = new QFrame(inner);
    pnlTWeek->setObjectName("pnlTWeek");
    auto* tw = new QVBoxLayout(pnlTWeek);
    tw->setContentsMargins(0, 0, 0, 0);
    lblBOX = new QLabel("Date / Total Patients", pnlTWeek);
    lblBOX->setObjectName("lblBOX");
    lblBOX->setFocusPolicy(Qt::StrongFocus);
    lblBOX->setFont(bold);
    lblBOX->setWordWrap(true);
    memTWeek = ResultMemo(pnlTWeek, "memTWeek");
    tw->addWidget(lblBOX);
    tw->addWidget(memTWeek, 1);

    // Equal stretch, but a hidden panel takes no room in the layout, so the one a handler leaves
    // visible fills the box.
    column->addWidget(pnlPC, 1);
    column->addWidget(pnlTWeek, 1);
    // The scroll area takes ownership of inner, which was created without a parent.
    sbxXPC->setWidget(inner);
    sbxXPC->hide();

    pnlXPC = Explanation(
        this, "pnlXPC",
        "This looks for the last patient visit within the specified number of DAYS and returns "
        "the percentage of patients who were within the goal range on their last visit, as well "
        "as the names of the patients who were NOT in the goal, or had no INR at their last "
        "visit.");
    pnlCount = Explanation(this, "pnlCount",
                           "Displays date and number of patients scheduled over the next 45 "
                           "days.  Missing days have no scheduled patients");
    pnlLTF = Explanation(this, "pnlLTF",
                         "Displays 'active' patients with no flow sheet activity over last n "
                         "days (defaults to 30).");

    // The labels are watched for the mouse, the memos for focus. The casts give the list a single
    // element type.
    for (QObject* o : {static_cast<QObject*>(lblPercentInGoal), static_cast<QObject*>(lbl45DayLoad),
                       static_cast<QObject*>(lblLTFQuery), static_cast<QObject*>(memXPC),
                       static_cast<QObject*>(memTWeek)})
        o->installEventFilter(this);

    connect(btnXPC, &QPushButton::clicked, this, &TClinicQueries::btnXPCClick);
    connect(btnTWeek, &QPushButton::clicked, this, &TClinicQueries::btnTWeekClick);
    connect(btnLost, &QPushButton::clicked, this, &TClinicQueries::btnLostClick);
}

// Acts on the events but does not consume them: the base class's result is returned, so the labels
// and memos still handle them as usual.
bool TClinicQueries::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Enter) {
        if (watched == lblPercentInGoal) {
            pnlXPC->show();
            pnlXPC->raise();
            pnlCount->hide();
        } else if (watched == lbl45DayLoad) {
            pnlCount->show();
            pnlCount->raise();
            pnlXPC->hide();
        } else if (watched == lblLTFQuery) {
            pnlLTF->show();
            pnlLTF->raise();
            pnlCount->hide();
        }
    } else if (type == QEvent::Leave) {
        if (watched == lblPercentInGoal)
            pnlXPC->hide();
        else if (watched == lbl45DayLoad)
            pnlCount->hide();
        else if (watched == lblLTFQuery)
            pnlLTF->hide();
    } else if (type == QEvent::FocusIn && (watched == memXPC || watched == memTWeek)) {
        // The cursor returns to the top each time the memo gains focus, so an earlier reading
        // position is not kept. The cast holds because both watched memos are QPlainTextEdit.
        static_cast<QPlainTextEdit*>(watched)->moveCursor(QTextCursor::Start);
    }
    return QWidget::eventFilter(watched, event);
}

void TClinicQueries::btnXPCClick() {
    // Cleared before the call, so a query without a result leaves an empty list and not the
    // previous patients.
    memXPC->clear();
    sbxXPC->show();
    pnlPC->show();
    pnlTWeek->hide();
    // Read once, so the request and the texts made from its answer use the same number of days.
    const QString days = edtXDays->text();
    CallRemote("QVZT2 ALLGOAL", {days, RecordHost().Clinic()});
    // No answer leaves no heading of an earlier query.
    lblXPC->setText(QStringLiteral("Percent in Goal:"));
    const ClinicPercentTexts texts =
        ClinicPercentInGoal(RecordHost().Name(), days, EnsureBroker().Results());
    // Without a result the plain heading and the empty list stay, and the focus is not moved.
    if (!texts.HasResult) return;
    lblXPC->setText(texts.Heading);
    SetLines(memXPC, texts.Patients);
    lblXPC->setFocus();
}

void TClinicQueries::btnTWeekClick() {
    sbxXPC->show();
    pnlTWeek->show();
    pnlPC->hide();
    lblBOX->setText(ClinicLoadHeading(RecordHost().Name()));
    memTWeek->clear();
    CallRemote("QVZT2 PTAPPT", {RecordHost().Clinic()});
    const QStringList lines = EnsureBroker().Results();
    // An empty answer leaves the memo as cleared above; the heading still takes the focus.
    if (!lines.isEmpty()) SetLines(memTWeek, lines);
    lblBOX->setFocus();
}

void TClinicQueries::btnLostClick() {
    // Only this query's heading and list: the percent-in-goal panel of an earlier query goes.
    sbxXPC->show();
    pnlPC->hide();
    pnlTWeek->show();
    // The next percent-in-goal query sets this heading again before it reads its answer.
    lblXPC->clear();
    lblBOX->setText(LostToFollowUpHeading(RecordHost().Name()));
    memTWeek->clear();
    CallRemote("QVZT2 NOACT", {edtLTF->text(), RecordHost().Clinic()});
    // Unlike the clinic load, an empty answer is passed on too, so LostToFollowUpLines decides
    // what the memo then shows.
    SetLines(memTWeek, LostToFollowUpLines(EnsureBroker().Results()));
    lblBOX->setFocus();
}

// Includes lblPtsNotAtGoal, which the constructor gives no focus policy, unlike the other two.
void TClinicQueries::SetTextTabStops() {
    for (QWidget* w : std::initializer_list<QWidget*>{lblXPC, lblBOX, lblPtsNotAtGoal})
        UiKit::TabStop(w);
}
