/*
 * Runs the dialog in which the user sets the position, size, background colour and font of the
 * sign-on window. ShowModal loads the stored values into the shared current values, copies them to
 * Choices and opens the dialog; the colour and font handlers change only Choices. OK saves Choices
 * through SaveSignonChoices, Defaults resets the stored values, and both then apply the outcome to
 * the window. Cancel leaves the current values alone, and the next ShowModal overwrites Choices.
 */
#include "signonconfig.h"

#include "frmsignon.h"
#include "kalveraapplication.h"
#include "messagebox.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// True only for the OK button; NO and closing the box both give false. The clicked button is
// compared because exec returns no standard button code for buttons added with their own text.
bool AskConfigurationQuestion(const QString& question, QWidget* parent) {
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("ConfigurationQuestion"));
    box.setWindowTitle(QStringLiteral("Configuration Selection Question"));
    box.setText(question);
    box.setIcon(QMessageBox::Question);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    QPushButton* no = box.addButton(QStringLiteral("NO"), QMessageBox::RejectRole);
    no->setObjectName(QStringLiteral("btnNO"));
    box.setDefaultButton(ok);
    box.exec();
    return box.clickedButton() == ok;
}

namespace {

QRadioButton* Radio(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(name);
    return button;
}

// Auto-default is off so that a focused button does not take the default role from Cancel.
QPushButton* Button(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmSignonProperties::TfrmSignonProperties(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSignonProperties"));
    setWindowTitle(QStringLiteral("Sign-on Properties"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setProperty("HelpContext", 2);

    rgrWindowPosition = new QGroupBox(QStringLiteral("Window Position"), this);
    rgrWindowPosition->setObjectName(QStringLiteral("rgrWindowPosition"));
    rbPosCenter = Radio(QStringLiteral("rbPosCenter"), QStringLiteral("Center"), rgrWindowPosition);
    rbPosCurrent =
        Radio(QStringLiteral("rbPosCurrent"), QStringLiteral("Current"), rgrWindowPosition);
    rbPosRemember =
        Radio(QStringLiteral("rbPosRemember"), QStringLiteral("Remember"), rgrWindowPosition);
    // The ids must match the leading number of the stored position text, since ShowModal checks a
    // button by that number and saves checkedId as the new one. In "2^40^60" the 2 selects
    // Remember. The size group below is numbered the same way.
    PositionGroup = new QButtonGroup(this);
    PositionGroup->addButton(rbPosCenter, 0);
    PositionGroup->addButton(rbPosCurrent, 1);
    PositionGroup->addButton(rbPosRemember, 2);
    auto* posLayout = new QVBoxLayout(rgrWindowPosition);
    posLayout->addWidget(rbPosCenter);
    posLayout->addWidget(rbPosCurrent);
    posLayout->addWidget(rbPosRemember);

    rgrWindowSize = new QGroupBox(QStringLiteral("Window Size"), this);
    rgrWindowSize->setObjectName(QStringLiteral("rgrWindowSize"));
    rbSizeNormal = Radio(QStringLiteral("rbSizeNormal"), QStringLiteral("Normal"), rgrWindowSize);
    rbSizeCurrent =
        Radio(QStringLiteral("rbSizeCurrent"), QStringLiteral("Current"), rgrWindowSize);
    rbSizeRemember =
        Radio(QStringLiteral("rbSizeRemember"), QStringLiteral("Remember"), rgrWindowSize);
    SizeGroup = new QButtonGroup(this);
    SizeGroup->addButton(rbSizeNormal, 0);
    SizeGroup->addButton(rbSizeCurrent, 1);
    SizeGroup->addButton(rbSizeRemember, 2);
    auto* sizeLayout = new QVBoxLayout(rgrWindowSize);
    sizeLayout->addWidget(rbSizeNormal);
    sizeLayout->addWidget(rbSizeCurrent);
    sizeLayout->addWidget(rbSizeRemember);

    gbxIntroText = new QGroupBox(QStringLiteral("Intro Text"), this);
    gbxIntroText->setObjectName(QStringLiteral("gbxIntroText"));
    rgrBackgroundColor = new QGroupBox(QStringLiteral("Background Color"), gbxIntroText);
    rgrBackgroundColor->setObjectName(QStringLiteral("rgrBackgroundColor"));
    // These two need no button group: radio buttons with the same parent exclude each other.
    rbBackCurrent =
        Radio(QStringLiteral("rbBackCurrent"), QStringLiteral("Current"), rgrBackgroundColor);
    rbBackSelectNew =
        Radio(QStringLiteral("rbBackSelectNew"), QStringLiteral("Select New"), rgrBackgroundColor);
    auto* backLayout = new QVBoxLayout(rgrBackgroundColor);
    backLayout->addWidget(rbBackCurrent);
    backLayout->addWidget(rbBackSelectNew);
    btnChangeFont =
        Button(QStringLiteral("btnChangeFont"), QStringLiteral("Change Font"), gbxIntroText);
    auto* introLayout = new QVBoxLayout(gbxIntroText);
    introLayout->addWidget(rgrBackgroundColor);
    introLayout->addWidget(btnChangeFont);

    btnOK = Button(QStringLiteral("btnOK"), QStringLiteral("OK"), this);
    btnCancel = Button(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this);
    // With Cancel as the default button, Enter closes the dialog without saving.
    btnCancel->setDefault(true);
    btnDefaults = Button(QStringLiteral("btnDefaults"), QStringLiteral("&Defaults"), this);
    btnHelp = Button(QStringLiteral("btnHelp"), QStringLiteral("Help"), this);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(rgrWindowPosition);
    groups->addWidget(rgrWindowSize);
    groups->addWidget(gbxIntroText);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnDefaults);
    buttons->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

namespace {
// Reads the number before the first caret: "2^40^60" gives 2. Text that is no number, or a number
// outside 0 to 2, gives 0, because ShowModal needs an id that has a button.
int ChoiceOf(const QString& text) {
    const int choice = text.section(QLatin1Char('^'), 0, 0).toInt();
    return choice >= 0 && choice <= 2 ? choice : 0;
}
} // namespace

// OK in the question stores the system window colour constant rather than a fixed colour; NO opens
// the colour dialog on the colour chosen so far. Cancelling that dialog keeps Choices.BackColor.
void TSignonConfiguration::BackgroundSelectNew(QWidget* parent) {
    if (AskConfigurationQuestion(
            QStringLiteral("Do you want to use the standard Windows Window Background Color?"),
            parent)) {
        Choices.BackColor = kClWindow;
        return;
    }
    QColorDialog dialog(ColorFromNumber(Choices.BackColor), parent);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    if (dialog.exec() == QDialog::Accepted) Choices.BackColor = ColorNumber(dialog.selectedColor());
}

// Font, FontName and Style describe the same font and must change together, because
// SaveSignonChoices compares the two texts to find out what to save.
void TSignonConfiguration::ChangeFont(QWidget* parent) {
    const TSignonValues& defaults = SignonDefaults();
    if (AskConfigurationQuestion(
            QStringLiteral("Do you want to use the Default Font face and size?"), parent)) {
        Choices.Font = defaults.Font;
        Choices.FontName = defaults.FontName;
        Choices.Style = defaults.Style;
        // Only the default path resets the text colour; the font dialog leaves it as it is.
        Choices.TextColor = defaults.TextColor;
        return;
    }
    QFontDialog dialog(Choices.Font, parent);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (dialog.exec() == QDialog::Accepted) {
        Choices.Font = dialog.selectedFont();
        Choices.FontName = FontText(Choices.Font);
        Choices.Style = FontStyleText(Choices.Font);
    }
}

void TSignonConfiguration::ApplyToWindow(TfrmSignon* window) {
    if (!window) return;
    // A copy is changed here, so the shared current values keep the saved position and size while
    // the window gets size choice 0 and position choice 1 at the default place. With defaults of
    // top 100 and left 200 the position text is "1^100^200".
    TSignonValues applied = SignonCurrentValues();
    const TSignonValues& defaults = SignonDefaults();
    applied.Size = QStringLiteral("0");
    applied.Position =
        QStringLiteral("1^") + QString::number(defaults.Top) + "^" + QString::number(defaults.Left);
    window->ApplySignonValues(applied);
}

bool TSignonConfiguration::ShowModal(TfrmSignon* window) {
    TBrokerHelpScope help;
    LoadCurrentSignonValues();
    TSignonValues& current = SignonCurrentValues();
    const TSignonValues& defaults = SignonDefaults();
    Choices.PositionChoice = ChoiceOf(current.Position);
    Choices.SizeChoice = ChoiceOf(current.Size);
    Choices.BackColor = current.BackColor;
    Choices.TextColor = current.TextColor;
    Choices.FontName = current.FontName;
    Choices.Style = current.Style;
    Choices.Font = current.Font;

    TfrmSignonProperties dialog(window);
    dialog.PositionGroup->button(Choices.PositionChoice)->setChecked(true);
    dialog.SizeGroup->button(Choices.SizeChoice)->setChecked(true);
    // Checked before the handlers are connected, so opening the dialog does not trigger them.
    dialog.rbBackCurrent->setChecked(true);
    // The toggled signal fires only on a change: to be asked for a colour again, the user has to
    // go back to Current first, which restores the colour in use.
    QObject::connect(dialog.rbBackSelectNew, &QRadioButton::toggled, &dialog, [&](bool on) {
        if (on) BackgroundSelectNew(&dialog);
    });
    QObject::connect(dialog.rbBackCurrent, &QRadioButton::toggled, &dialog, [&](bool on) {
        if (on) Choices.BackColor = current.BackColor;
    });
    QObject::connect(dialog.btnChangeFont, &QPushButton::clicked, &dialog,
                     [&] { ChangeFont(&dialog); });
    // Defaults closes the dialog with Rejected, just like Cancel; this flag tells the two apart
    // after exec.
    bool reset = false;
    QObject::connect(dialog.btnDefaults, &QPushButton::clicked, &dialog, [&] {
        if (ShowMessageBox(QStringLiteral("Are you sure you want to reset all settings to their "
                                          "defaults?"),
                           QStringLiteral("Sign-on Properties"),
                           MB_YESNO | MB_ICONWARNING) == IDYES) {
            reset = true;
            dialog.done(QDialog::Rejected);
        }
    });

    const bool ok = dialog.exec() == QDialog::Accepted;
    // A reset is stored and applied at once, yet the result is false, since true stands for OK
    // alone.
    if (reset) {
        ResetSignonValues(current, defaults);
        ApplyToWindow(window);
        return false;
    }
    if (!ok) return false;
    Choices.PositionChoice = dialog.PositionGroup->checkedId();
    Choices.SizeChoice = dialog.SizeGroup->checkedId();
    // The geometry comes from the live window, or from the current values when there is none. It
    // is read before ApplyToWindow hands the window other values.
    const int top = window ? window->y() : current.Top;
    const int left = window ? window->x() : current.Left;
    const int width = window ? window->width() : current.Width;
    const int height = window ? window->height() : current.Height;
    SaveSignonChoices(Choices, top, left, width, height, current, defaults);
    // Runs after the save because it starts from the shared current values, which
    // SaveSignonChoices has just updated.
    ApplyToWindow(window);
    return true;
}
