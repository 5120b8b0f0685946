/*
 * Builds the program's main window: a menu bar, a workspace that hosts child windows, and a home
 * page with entry buttons and a hidden maintenance panel drawn on the workspace's background. The
 * first show runs the start-up with every command disabled while it waits, and a failed start
 * leaves only Sair working. Commands open child windows through factories registered by kind and
 * remember the sub-window each one opened, so a repeated command activates it. Menus are held
 * while a child that asks for it is open and are restored through ApplyMenuState. Hidden shortcuts
 * and the space bar answer only while the workspace has no child.
 */
#include "UfrmMain.h"

#include "AbbreviateName.h"
#include "Artwork.h"
#include "ExamLauncher.h"
#include "MessageService.h"
#include "ShellDatabase.h"
#include "UFrmCalibracao.h"
#include "UfrmAbout.h"
#include "UfrmCfgCamCap.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace endomira {

namespace {

// Shown when Novo Exame finds an examination window already open.
const QString kNewExamOpen = QStringLiteral("A tela de novo exame já está ativa");
// The object name IsFormOpen looks for to tell whether an examination window exists.
const QString kExaminationWindow = QStringLiteral("frmExamination");

const QColor kWorkspaceColour(226, 234, 243);
const QColor kHeadingColour(16, 58, 112);

// A menu hint "short|long": the short part is the tooltip, the long part goes to the status
// bar; a hint without a bar is used whole for both.
void SetHint(QAction* action, const QString& hint) {
    action->setProperty("hint", hint);
    if (hint.isEmpty()) {
        return;
    }
    // Example: "Open|Open a file" gives the tooltip "Open" and the status tip "Open a file". An
    // empty hint is stored as the property but sets neither tip.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// A bold 16-point label in the heading colour, named after the group it heads.
QLabel* Heading(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setPointSize(16);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kHeadingColour);
    label->setPalette(palette);
    return label;
}

} // namespace

TfrmMain::TfrmMain(QString programFolder, QWidget* parent)
    : QMainWindow(parent), ProgramFolder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Endomira"));
    setWindowIcon(ProgramIcon());
    setAttribute(Qt::WA_QuitOnClose);

    Workspace_ = new QMdiArea(this);
    Workspace_->setObjectName(QStringLiteral("Workspace"));
    Workspace_->setBackground(kWorkspaceColour);
    setCentralWidget(Workspace_);
    // Its MenuHolderClosed signal re-applies the menu state.
    Children_ = new TChildWindows(Workspace_, this);
    connect(Children_, &TChildWindows::MenuHolderClosed, this, &TfrmMain::ApplyMenuState);

    BuildMenu();
    BuildHome();

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(status);

    // The calibration window places itself in the workspace as a centred child.
    SetChildFactory(TChildKind::Calibration, [](TfrmMain& main) -> QWidget* {
        // Returning nullptr tells OpenChild to look for the sub-window the calibration window
        // added on its own.
        TfrmCalibration::Open(main.Workspace());
        return nullptr;
    });

    // Puts this window in the place MainMenus() reads; the destructor clears that place only while
    // it still holds this window.
    SetMainMenus(this);
    resize(1024, 768);
}

TfrmMain::~TfrmMain() {
    if (MainMenus() == this) {
        SetMainMenus(nullptr);
    }
}

// Creates a menu action, wires it to a member handler and records it in AllItems_. That is the
// list the start-up and the exit-only state enable and disable as a whole.
QAction* TfrmMain::AddItem(QMenu* menu, const char* name, const QString& caption,
                           const QKeySequence& shortcut, const QString& hint,
                           void (TfrmMain::*handler)()) {
    auto* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    SetHint(action, hint);
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    AllItems_.push_back(action);
    return action;
}

void TfrmMain::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Hovering a top-level menu title shows its long hint in the status bar.
    connect(bar, &QMenuBar::hovered, this,
            [this](QAction* action) { statusBar()->showMessage(action->statusTip()); });

    auto submenu = [&](const char* name, const QString& caption, const QString& hint) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        SetHint(menu->menuAction(), hint);
        // The status bar shows the long hint of the item under the mouse; an item without one
        // clears it.
        connect(menu, &QMenu::hovered, this,
                [this](QAction* action) { statusBar()->showMessage(action->statusTip()); });
        return menu;
    };
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };

    QMenu* file =
        submenu("File1", QStringLiteral("&Gerenciador"), QStringLiteral("File related commands"));
    QAction* gerDoctor = AddItem(file, "gerDoctor", QStringLiteral("&Médico"), ctrl(Qt::Key_M),
                                 QStringLiteral("Acessa opções de gerenciamento de médico(s)"),
                                 &TfrmMain::gerDoctorClick);
    QAction* gerPatient = AddItem(file, "gerPatient", QStringLiteral("Pacien&te"), ctrl(Qt::Key_T),
                                  QStringLiteral("Open|Open a file"), &TfrmMain::gerPatientClick);
    QAction* genExamination = AddItem(file, "genExamination", QStringLiteral("&Exame"),
                                      ctrl(Qt::Key_E), {}, &TfrmMain::genExaminationClick);
    // Stays hidden; its Ctrl+E is served by the shortcut bound below.
    genExamination->setVisible(false);
    QAction* n1 = file->addSeparator();
    n1->setObjectName(QStringLiteral("N1"));
    FileExitItem_ = AddItem(file, "FileExitItem", QStringLiteral("&Sair"), ctrl(Qt::Key_S),
                            QStringLiteral("Exit|Exit application"), &TfrmMain::FileExit1Execute);

    QMenu* edit = submenu("Edit1", QStringLiteral("&Exame"), QStringLiteral("Edit commands"));
    QAction* cutItem = AddItem(edit, "CutItem", QStringLiteral("Novo Exame"), ctrl(Qt::Key_N),
                               QStringLiteral("Inicia um novo exame"), &TfrmMain::CutItemClick);
    QAction* copyItem =
        AddItem(edit, "CopyItem", QStringLiteral("&Rever Exame"), ctrl(Qt::Key_R),
                QStringLiteral("Copy|Copies the selection and puts it on the Clipboard"),
                &TfrmMain::CopyItemClick);

    QMenu* cfg = submenu("COnfigura1", QStringLiteral("&Configurações"), {});
    QAction* cmera = AddItem(cfg, "CmeraCaptura1", QStringLiteral("S&istema"), ctrl(Qt::Key_I), {},
                             &TfrmMain::CmeraCaptura1Click);
    QAction* calibracao = AddItem(cfg, "Calibracao", QStringLiteral("&Calibração"), ctrl(Qt::Key_C),
                                  {}, &TfrmMain::CalibracaoClick);
    calibracao->setVisible(false);

    QMenu* help = submenu("Help1", QStringLiteral("&Ajuda"), QStringLiteral("Help topics"));
    QAction* about = AddItem(help, "HelpAboutItem", QStringLiteral("&Sobre"), {},
                             QStringLiteral("About|Shows the program's version and the "
                                            "database version"),
                             &TfrmMain::HelpAboutItemClick);
    AddItem(help, "Help", QStringLiteral("Ajuda do Endomira"), {}, {}, &TfrmMain::HelpClick);

    // The seven commands that a menu-holding child disables. The hidden items and the help item
    // are not among them, so help stays available.
    MenuCommands_ = {gerDoctor, gerPatient, cutItem, copyItem, cmera, about, FileExitItem_};

    // A hidden item's shortcut is the way in for the installer (calibration) and for the
    // maintenance of stored exams. The toolkit ignores the shortcuts of hidden items, so they
    // are bound here; they answer only while no child window is open, so that Ctrl+C and
    // Ctrl+E keep their meaning inside the child windows' edits and grids.
    const std::pair<QAction*, void (TfrmMain::*)()> hiddenItems[] = {
        {genExamination, &TfrmMain::genExaminationClick},
        {calibracao, &TfrmMain::CalibracaoClick},
    };
    for (const auto& [hidden, handler] : hiddenItems) {
        // Each hidden item's key is bound again as a window shortcut, which UpdateHiddenShortcuts
        // enables only while no child window is open.
        auto* shortcut = new QShortcut(hidden->shortcut(), this);
        shortcut->setObjectName(hidden->objectName() + QStringLiteral("Shortcut"));
        connect(shortcut, &QShortcut::activated, this, [this, handler = handler] {
            // Checked again when the key is pressed, because the enabling is updated only on the
            // next turn of the event loop after a child comes or goes.
            if (HiddenShortcutsAnswer()) {
                (this->*handler)();
            }
        });
        HiddenShortcuts_.push_back(shortcut);
    }

    // The window sees the space bar before its controls: a focused check box or the "Alter
    // Table" button would otherwise take it.
    SpaceShortcut_ = new QShortcut(QKeySequence(Qt::Key_Space), this);
    SpaceShortcut_->setObjectName(QStringLiteral("Panel1Shortcut"));
    connect(SpaceShortcut_, &QShortcut::activated, this, &TfrmMain::ToggleMaintenancePanel);
}

// True only with an empty workspace and a successful start, so the installer and maintenance
// entries never run after a failed start.
bool TfrmMain::HiddenShortcutsAnswer() const {
    return Workspace_->subWindowList().isEmpty() && StartupState_ == TStartupState::Ready;
}

void TfrmMain::UpdateHiddenShortcuts() {
    // Disabled rather than ignored, so that the key reaches the child window.
    const bool bare = HiddenShortcutsAnswer();
    for (QShortcut* shortcut : HiddenShortcuts_) {
        shortcut->setEnabled(bare);
    }
    // Inside a child window the space bar is the child's.
    SpaceShortcut_->setEnabled(Workspace_->subWindowList().isEmpty());
}

void TfrmMain::BuildHome() {
    // The entry buttons sit on the workspace's background, under the child windows: a maximised
    // child covers them.
    Home_ = new QWidget(Workspace_->viewport());
    Home_->setObjectName(QStringLiteral("Home"));
    // The viewport is watched for resizes, which lay the home page out again, and for child
    // windows coming or going, which update the shortcuts.
    Workspace_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(Home_);
    layout->setContentsMargins(40, 28, 40, 16);
    layout->setSpacing(18);

    Image1_ = new QLabel(Home_);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setFixedHeight(46);
    layout->addWidget(Image1_);

    auto* titleRow = new QHBoxLayout;
    titleRow->addStretch();
    auto* image2 = new QLabel(Home_);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->setPixmap(CellsLogo(110));
    titleRow->addWidget(image2);
    titleRow->addSpacing(18);
    auto* titleColumn = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Endomira"), Home_);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSize(30);
    titleFont.setBold(true);
    title->setFont(titleFont);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, kHeadingColour);
    title->setPalette(titlePalette);
    auto* subtitle =
        new QLabel(QStringLiteral("Microscopia especular do endotélio corneano"), Home_);
    subtitle->setObjectName(QStringLiteral("lblSubtitle"));
    QFont subtitleFont = subtitle->font();
    subtitleFont.setPointSize(13);
    subtitle->setFont(subtitleFont);
    subtitle->setPalette(titlePalette);
    titleColumn->addStretch();
    titleColumn->addWidget(title);
    titleColumn->addWidget(subtitle);
    titleColumn->addStretch();
    titleRow->addLayout(titleColumn);
    titleRow->addStretch();
    layout->addLayout(titleRow);
    layout->addSpacing(12);

    // One group on the home page: a heading, a framed bevel and two buttons, with handlers in
    // matching order.
    struct Group {
        const char* Heading;
        QString Caption;
        const char* Bevel;
        std::array<std::pair<const char*, QString>, 2> Buttons;
        std::array<void (TfrmMain::*)(), 2> Handlers;
    };
    const Group groups[] = {
        {"Label1",
         QStringLiteral("Cadastro"),
         "Bevel3",
         {{{"SpeedButton1", QStringLiteral("Médicos")},
           {"SpeedButton2", QStringLiteral("Pacientes")}}},
         {&TfrmMain::SpeedButton1Click, &TfrmMain::SpeedButton2Click}},
        {"Label2",
         QStringLiteral("Exames"),
         "Bevel4",
         {{{"SpeedButton3", QStringLiteral("Novo Exame")},
           {"SpeedButton4", QStringLiteral("Rever Exame")}}},
         {&TfrmMain::SpeedButton3Click, &TfrmMain::SpeedButton4Click}},
    };
    auto* groupsRow = new QHBoxLayout;
    groupsRow->setSpacing(48);
    groupsRow->addStretch();
    // The four buttons fill SpeedButtons_ from index 0 in the order listed, so Médicos is 0 and
    // Rever Exame is 3.
    std::size_t buttonIndex = 0;
    for (const Group& group : groups) {
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        column->addWidget(Heading(group.Caption, group.Heading, Home_));
        auto* bevel = new QFrame(Home_);
        bevel->setObjectName(QString::fromLatin1(group.Bevel));
        bevel->setFrameShape(QFrame::StyledPanel);
        bevel->setFrameShadow(QFrame::Sunken);
        bevel->setAutoFillBackground(true);
        QPalette bevelPalette = bevel->palette();
        bevelPalette.setColor(QPalette::Window, QColor(245, 248, 252));
        bevel->setPalette(bevelPalette);
        auto* buttons = new QHBoxLayout(bevel);
        buttons->setContentsMargins(18, 18, 18, 18);
        buttons->setSpacing(18);
        for (std::size_t i = 0; i < 2; ++i) {
            auto* button = new QPushButton(group.Buttons[i].second, bevel);
            button->setObjectName(QString::fromLatin1(group.Buttons[i].first));
            // Like the speed buttons they stand for, they never take the focus: the space bar
            // belongs to the window (maintenance panel).
            button->setFocusPolicy(Qt::NoFocus);
            button->setMinimumSize(190, 120);
            QFont font = button->font();
            font.setPointSize(15);
            font.setBold(true);
            button->setFont(font);
            const auto handler = group.Handlers[i];
            connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
            buttons->addWidget(button);
            SpeedButtons_[buttonIndex++] = button;
        }
        column->addWidget(bevel);
        groupsRow->addLayout(column);
    }
    groupsRow->addStretch();
    layout->addLayout(groupsRow);
    layout->addStretch();

    // The panel is a child of the home page but is not in its layout; LayoutHome places it by
    // hand.
    BuildMaintenancePanel(Home_);

    Image3_ = new QLabel(Home_);
    Image3_->setObjectName(QStringLiteral("Image3"));
    Image3_->setFixedHeight(22);
    layout->addWidget(Image3_);

    // Lowered below the workspace's sub-windows, which share the same viewport as parent.
    Home_->lower();
    LayoutHome();
}

// Builds the maintenance panel: the three camera flip switches, read through AuxFlipHorizontal,
// AuxFlipVertical and MainFlipHorizontal, and the Alter Table button. The panel starts hidden and
// is toggled with the space bar.
void TfrmMain::BuildMaintenancePanel(QWidget* home) {
    Panel1_ = new QFrame(home);
    Panel1_->setObjectName(QStringLiteral("Panel1"));
    Panel1_->setFrameShape(QFrame::Panel);
    Panel1_->setFrameShadow(QFrame::Raised);
    Panel1_->setAutoFillBackground(true);
    Panel1_->installEventFilter(this);

    auto* grid = new QGridLayout(Panel1_);
    auto* caption =
        new QLabel(QStringLiteral("Câmera Auxiliar             Câmera Principal"), Panel1_);
    caption->setObjectName(QStringLiteral("Lbl_Apagar"));
    grid->addWidget(caption, 0, 0, 1, 2);

    auto* auxBevel = new QFrame(Panel1_);
    auxBevel->setObjectName(QStringLiteral("Bevel1"));
    auxBevel->setFrameShape(QFrame::Box);
    auto* auxLayout = new QVBoxLayout(auxBevel);
    AuxFlipHorizontal_ = new QCheckBox(QStringLiteral("Flip Horizontal"), auxBevel);
    AuxFlipHorizontal_->setObjectName(QStringLiteral("Chk_AuxFlip_Horizontal"));
    AuxFlipVertical_ = new QCheckBox(QStringLiteral("Flip Vertical"), auxBevel);
    AuxFlipVertical_->setObjectName(QStringLiteral("Chk_AuxFlip_Vert"));
    // The auxiliary camera's vertical flip starts checked, which matches the default in
    // TNewExamStart.
    AuxFlipVertical_->setChecked(true);
    auxLayout->addWidget(AuxFlipHorizontal_);
    auxLayout->addWidget(AuxFlipVertical_);
    grid->addWidget(auxBevel, 1, 0);

    auto* mainBevel = new QFrame(Panel1_);
    mainBevel->setObjectName(QStringLiteral("Bevel2"));
    mainBevel->setFrameShape(QFrame::Box);
    auto* mainLayout = new QVBoxLayout(mainBevel);
    MainFlipHorizontal_ = new QCheckBox(QStringLiteral("Flip Horizontal"), mainBevel);
    MainFlipHorizontal_->setObjectName(QStringLiteral("Chk_PrinFlip_Horizontal"));
    mainLayout->addWidget(MainFlipHorizontal_);
    mainLayout->addStretch();
    grid->addWidget(mainBevel, 1, 1);

    BtnPac1_ = new QPushButton(QStringLiteral("Alter Table"), Panel1_);
    BtnPac1_->setObjectName(QStringLiteral("Btn_Pac_1"));
    connect(BtnPac1_, &QPushButton::clicked, this, &TfrmMain::Btn_Pac_1Click);
    grid->addWidget(BtnPac1_, 2, 0, 1, 2, Qt::AlignLeft);

    // Sized to its contents before it is hidden, so that LayoutHome can place it by its height
    // from the bottom.
    Panel1_->adjustSize();
    Panel1_->hide();
}

// Runs when the home page is built, on every viewport resize and when the panel is shown.
void TfrmMain::LayoutHome() {
    if (Home_ == nullptr) {
        return;
    }
    Home_->setGeometry(Workspace_->viewport()->rect());
    // The panel's bottom edge sits 40 pixels above the home page's bottom and 16 pixels from its
    // left.
    Panel1_->move(16, Home_->height() - Panel1_->height() - 40);
    // The bands are drawn to the width they get, so that their cells keep their shape.
    const QMargins margins = Home_->layout()->contentsMargins();
    // Example: a 1000-pixel home page with 40-pixel side margins gives bands 920 pixels wide. The
    // max keeps the width positive when the window is narrower than its margins. The bands are
    // redrawn only when that width changes.
    const int bandWidth = std::max(1, Home_->width() - margins.left() - margins.right());
    if (Image1_->pixmap().width() != bandWidth) {
        Image1_->setPixmap(CellsBand(QSize(bandWidth, Image1_->height())));
        Image3_->setPixmap(CellsBand(QSize(bandWidth, Image3_->height())));
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Workspace_->viewport() && event->type() == QEvent::Resize) {
        LayoutHome();
    } else if (watched == Workspace_->viewport() &&
               (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)) {
        // A child window came or went; the workspace's list is up to date once this returns.
        QTimer::singleShot(0, this, &TfrmMain::UpdateHiddenShortcuts);
    } else if (watched == Panel1_ && event->type() == QEvent::MouseButtonDblClick) {
        // Double-clicking the panel hides it, and the event is consumed so the panel does not
        // handle it itself.
        Panel1DblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// A later call for the same kind replaces the earlier factory.
void TfrmMain::SetChildFactory(TChildKind kind, TChildFactory factory) {
    Factories_[kind] = std::move(factory);
}

// Searches every widget of the application for one with the given name that is a top-level window
// or the content of a workspace sub-window. Hidden widgets count too; a widget of that name placed
// anywhere else does not.
bool TfrmMain::IsFormOpen(const QString& name) {
    const auto widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (widget->objectName() != name) {
            continue;
        }
        if (widget->isWindow() || qobject_cast<QMdiSubWindow*>(widget->parentWidget()) != nullptr) {
            return true;
        }
    }
    return false;
}

// Touches only MenuCommands_, so the help item, the hidden items' shortcuts and the home buttons
// keep their state.
void TfrmMain::DisableMenus() {
    for (QAction* action : MenuCommands_) {
        action->setEnabled(false);
    }
}

void TfrmMain::EnableMenus() {
    ApplyMenuState();
    // A child that refuses to close is open again from the next turn of the event loop.
    QTimer::singleShot(0, this, [this] {
        if (Children_->MenusHeld()) {
            DisableMenus();
        }
    });
}

// The order matters. A menu-holding child wins over everything; after that, a failed start enables
// only Sair. Only a ready program with no holder gets all seven commands back.
void TfrmMain::ApplyMenuState() {
    if (Children_->MenusHeld()) {
        DisableMenus();
        return;
    }
    if (StartupState_ != TStartupState::Ready) {
        // After a failed start only "Sair" works, whatever a child window asks.
        FileExitItem_->setEnabled(true);
        return;
    }
    for (QAction* action : MenuCommands_) {
        action->setEnabled(true);
    }
}

QString TfrmMain::AbbreviateName(const QString& name) {
    return endomira::AbbreviateName(name);
}

// Adds a form to the workspace through TChildWindows, and disables the menus at once if a child
// now holds them.
QMdiSubWindow* TfrmMain::AddChildWindow(QWidget* form, TChildPlacement placement, bool holdsMenus) {
    QMdiSubWindow* sub = Children_->Add(form, placement, holdsMenus);
    if (Children_->MenusHeld()) {
        DisableMenus();
    }
    return sub;
}

bool TfrmMain::AuxFlipHorizontal() const {
    return AuxFlipHorizontal_->isChecked();
}

bool TfrmMain::AuxFlipVertical() const {
    return AuxFlipVertical_->isChecked();
}

bool TfrmMain::MainFlipHorizontal() const {
    return MainFlipHorizontal_->isChecked();
}

void TfrmMain::setVisible(bool visible) {
    QMainWindow::setVisible(visible);
    // After the toolkit has asked for the window on screen, so that it shows while the
    // database server is awaited.
    if (visible && !Shown_) {
        // Shown_ makes the start-up run on the first show only; later shows, such as a restore
        // from minimised, skip it.
        Shown_ = true;
        FormShow();
    }
}

// A close that arrives while the start-up is processing events is held back, then carried out when
// FormShow ends.
void TfrmMain::closeEvent(QCloseEvent* event) {
    if (Starting_) {
        CloseRequested_ = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TfrmMain::FormShow() {
    // Without a data module nothing is attempted, and the program goes to the exit-only state.
    if (Database_ == nullptr) {
        ShowMessageBox(QStringLiteral("O módulo de dados não foi criado."), QStringLiteral("Erro"));
        StartupState_ = TStartupState::NoDatabase;
    } else {
        // Nothing answers the operator until the start is over; the window keeps painting and
        // says what it is waiting for.
        for (QAction* action : AllItems_) {
            action->setEnabled(false);
        }
        for (QPushButton* button : SpeedButtons_) {
            button->setEnabled(false);
        }
        statusBar()->showMessage(QStringLiteral("Conectando ao banco de dados..."));
        Starting_ = true;
        // User input is left out of the events processed while waiting, so no click reaches a
        // command, while painting and other events still run.
        StartupState_ = RunStartup(ProgramFolder_, *Database_, [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        Starting_ = false;
        // Everything is enabled again first and then narrowed by ApplyExitOnly on failure, so a
        // failed start ends with only Sair enabled.
        for (QAction* action : AllItems_) {
            action->setEnabled(true);
        }
        for (QPushButton* button : SpeedButtons_) {
            button->setEnabled(true);
        }
        statusBar()->clearMessage();
    }
    if (StartupState_ != TStartupState::Ready) {
        ApplyExitOnly();
    }
    // Brings the shortcuts in line with the start-up result, which HiddenShortcutsAnswer also
    // reads.
    UpdateHiddenShortcuts();
    if (CloseRequested_) {
        // The postponed close runs on the next turn of the event loop, after this show has
        // finished.
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// Leaves Sair as the only enabled action and disables the home buttons and Alter Table; the status
// bar says which step failed.
void TfrmMain::ApplyExitOnly() {
    for (QAction* action : AllItems_) {
        action->setEnabled(action == FileExitItem_);
    }
    for (QPushButton* button : SpeedButtons_) {
        button->setEnabled(false);
    }
    BtnPac1_->setEnabled(false);
    statusBar()->showMessage(StartupState_ == TStartupState::NoSettings
                                 ? QStringLiteral("Configurações não carregadas: use Sair.")
                                 : QStringLiteral("Banco de dados não conectado: use Sair."));
}

// Does nothing while a child window is open, as the space shortcut is disabled then anyway.
// Showing the panel places it again and raises it above the home page.
void TfrmMain::ToggleMaintenancePanel() {
    if (!Workspace_->subWindowList().isEmpty()) {
        return;
    }
    Panel1_->setVisible(!Panel1_->isVisible());
    if (Panel1_->isVisible()) {
        LayoutHome();
        Panel1_->raise();
    }
}

void TfrmMain::Panel1DblClick() {
    Panel1_->hide();
}

// Asks first; only Yes closes the main window, which quits the program because of WA_QuitOnClose.
void TfrmMain::FileExit1Execute() {
    if (ShowMessageDlg(QStringLiteral("Deseja sair do programa ?"), TMsgKind::Confirmation,
                       mbYes | mbNo) == mbYes) {
        close();
    }
}

// Opens the child of a kind. Without a registered factory nothing happens. A command whose earlier
// sub-window still exists and is not hidden only activates that sub-window. Otherwise the factory
// either returns a form, which is added here, or places its own window and returns nullptr.
void TfrmMain::OpenChild(TChildKind kind, TChildPlacement placement, bool disableMenus) {
    const auto found = Factories_.find(kind);
    if (found == Factories_.end() || !found->second) {
        return;
    }
    // Being a QPointer, it reads as null once the sub-window is destroyed, so the next command
    // builds a new one.
    QPointer<QMdiSubWindow>& open = OpenByCommand_[kind];
    if (open != nullptr && !open->isHidden()) {
        Children_->Activate(open);
        return;
    }
    // disableMenus also makes the new child the one that holds the menus.
    if (disableMenus) {
        DisableMenus();
    }
    const QList<QMdiSubWindow*> before = Workspace_->subWindowList();
    if (QWidget* form = found->second(*this)) {
        open = AddChildWindow(form, placement, disableMenus);
        return;
    }
    // A window that placed itself is found among the workspace's new children.
    open = nullptr;
    // The first sub-window that was not there before the call is taken as the one the factory
    // made; if none appeared, nothing is remembered.
    for (QMdiSubWindow* sub : Workspace_->subWindowList()) {
        if (!before.contains(sub)) {
            open = sub;
            break;
        }
    }
}

// When an examination window exists, tells the operator with the given message and returns true,
// and callers then stop.
bool TfrmMain::ExaminationOpen(const QString& message) {
    if (!IsFormOpen(kExaminationWindow)) {
        return false;
    }
    ShowMessageBox(message, QStringLiteral("Aviso"));
    return true;
}

void TfrmMain::gerDoctorClick() {
    OpenChild(TChildKind::DoctorManager, TChildPlacement::Maximised, true);
}

void TfrmMain::gerPatientClick() {
    OpenChild(TChildKind::PatientManager, TChildPlacement::Maximised, true);
}

// The hidden Ctrl+E item opens the review manager without holding the menus and without the
// open-examination check that Rever Exame makes.
void TfrmMain::genExaminationClick() {
    OpenChild(TChildKind::ExamReviewManager, TChildPlacement::Maximised, false);
}

// With no examination manager registered the command does nothing. Otherwise the menus are
// disabled before the check, and an open examination stops the command with a warning.
void TfrmMain::CutItemClick() {
    if (Factories_.count(TChildKind::ExaminationManager) == 0) {
        return;
    }
    DisableMenus();
    if (ExaminationOpen(kNewExamOpen)) {
        return;
    }
    OpenChild(TChildKind::ExaminationManager, TChildPlacement::Maximised, false);
}

// Works like Novo Exame for the review manager, with kCloseExaminationFirst as the warning.
void TfrmMain::CopyItemClick() {
    if (Factories_.count(TChildKind::ExamReviewManager) == 0) {
        return;
    }
    DisableMenus();
    if (ExaminationOpen(kCloseExaminationFirst)) {
        return;
    }
    OpenChild(TChildKind::ExamReviewManager, TChildPlacement::Maximised, false);
}

void TfrmMain::CmeraCaptura1Click() {
    DisableMenus();
    if (ExaminationOpen(kCloseExaminationFirst)) {
        return;
    }
    // An existing open dialog is brought forward instead of a second one being created; IsOpen
    // becomes true on the dialog's first show.
    if (CfgDialog_ != nullptr && CfgDialog_->IsOpen()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(CfgDialog_->parentWidget())) {
            Workspace_->setActiveSubWindow(sub);
        }
        CfgDialog_->show();
        CfgDialog_->activateWindow();
        return;
    }
    // Created without a parent; AddChildWindow puts it in the workspace, centred and holding the
    // menus.
    CfgDialog_ = new TfrmCfgCamCap;
    AddChildWindow(CfgDialog_, TChildPlacement::Centred, true);
}

// The calibration factory returns nullptr, so OpenChild finds its sub-window among the new ones.
void TfrmMain::CalibracaoClick() {
    OpenChild(TChildKind::Calibration, TChildPlacement::Centred, false);
}

void TfrmMain::HelpAboutItemClick() {
    DisableMenus();
    if (ExaminationOpen(kCloseExaminationFirst)) {
        return;
    }
    // Modal: the about box runs its own event loop and receives the data module, which may be
    // null.
    TfrmAbout about(Database_, this);
    about.exec();
}

void TfrmMain::HelpClick() {
    // The help document is whatever file bears this name in the working folder; without it, or
    // without a program for it on the desktop, nothing is reported.
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("AjudaEndomira.chm"));
    if (QFileInfo::exists(path)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}

// Runs the maintenance change to the patient table. A database error is shown with the client's
// own text, and nothing happens without a data module.
void TfrmMain::Btn_Pac_1Click() {
    if (Database_ == nullptr) {
        return;
    }
    try {
        Database_->AlterPatientTable();
    } catch (const TShellDatabaseError& error) {
        ShowMessageBox(error.Text(), QStringLiteral("Erro"));
    }
}

} // namespace endomira
