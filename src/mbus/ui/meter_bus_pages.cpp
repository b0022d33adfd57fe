#include "mbus/ui/meter_bus_pages.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "mbus/messages.h"

namespace tess {
namespace {

using namespace mbus;

QString q(const std::string& s) { return QString::fromStdString(s); }

template <typename W> W* named(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(QLatin1String(name));
  return w;
}

template <std::size_t N> void fill(QComboBox* box, const std::array<std::string_view, N>& list) {
  for (std::string_view s : list)
    box->addItem(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
}

// The drop-down of a long list is as wide as its longest entry.
void widenPopup(QComboBox* box) {
  int widest = 0;
  const QFontMetrics fm(box->font());
  for (int i = 0; i < box->count(); ++i)
    widest = std::max(widest, fm.horizontalAdvance(box->itemText(i)));
  box->view()->setMinimumWidth(widest + 40);
}

void setIndex(QComboBox* box, int index) {
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

std::string text(const QLineEdit* e) { return e->text().toStdString(); }

} // namespace

// ---- node page ----------------------------------------------------------------------------------

NodePage::NodePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TS_Nodes"));
  auto* grid = new QGridLayout(this);
  m_enable = named<QCheckBox>(this, "CB_Enable_Node");
  m_desc = named<QLineEdit>(this, "E_Node_Desc");
  m_primaryType = named<QRadioButton>(this, "RB_Primary_ID");
  m_secondaryType = named<QRadioButton>(this, "RB_Secondary_ID");
  m_primary = named<QLineEdit>(this, "E_ID_Primary");
  m_secondary = named<QLineEdit>(this, "E_ID_Secondary");
  m_nodeState = named<QCheckBox>(this, "CB_Node_State");
  m_identNum = named<QCheckBox>(this, "CB_Ident_Num");
  m_swapLabel = named<QLabel>(this, "L_Swap_Ident");
  m_swap = named<QComboBox>(this, "CB_Swap_Ident");
  m_swap->addItems({QStringLiteral("None"), QStringLiteral("Type 1")});
  m_bcd = named<QCheckBox>(this, "CB_BCDtoINT_IN");
  m_sendNke = named<QCheckBox>(this, "CB_Send_SNK");
  m_resetApp = named<QCheckBox>(this, "CB_Reset_App");
  m_listLabel = named<QLabel>(this, "L_Var_List_Type");
  m_listType = named<QComboBox>(this, "CB_Var_List_Type");
  m_listType->addItems(
      {QString::fromLatin1(msg::kListByType), QString::fromLatin1(msg::kListByPosition)});
  m_cutLabel = named<QLabel>(this, "L_Cut_After");
  m_cutAfter = named<QComboBox>(this, "CB_Cut_After");
  for (int i = 1; i <= 250; ++i)
    m_cutAfter->addItem(QString::number(i));
  m_framesLabel = named<QLabel>(this, "L_Frames");
  m_add = named<QPushButton>(this, "Btn_Add_Node");
  m_add->setAutoDefault(false);

  int row = 0;
  grid->addWidget(m_enable, row++, 0, 1, 2);
  auto* descLabel = named<QLabel>(this, "L_Node_Desc");
  descLabel->setBuddy(m_desc);
  grid->addWidget(descLabel, row, 0);
  grid->addWidget(m_desc, row++, 1, 1, 2);
  grid->addWidget(m_primaryType, row, 0);
  grid->addWidget(m_primary, row++, 1);
  grid->addWidget(m_secondaryType, row, 0);
  grid->addWidget(m_secondary, row++, 1);
  grid->addWidget(m_nodeState, row++, 0, 1, 2);
  grid->addWidget(m_identNum, row++, 0, 1, 2);
  grid->addWidget(m_swapLabel, row, 0);
  grid->addWidget(m_swap, row++, 1);
  grid->addWidget(m_bcd, row++, 0, 1, 3);
  grid->addWidget(m_sendNke, row++, 0, 1, 2);
  grid->addWidget(m_resetApp, row++, 0, 1, 2);
  grid->addWidget(m_listLabel, row, 0);
  grid->addWidget(m_listType, row++, 1);
  grid->addWidget(m_cutLabel, row, 0);
  grid->addWidget(m_cutAfter, row, 1);
  grid->addWidget(m_framesLabel, row++, 2);
  grid->addWidget(m_add, row++, 1);
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(2, 1);
  connect(m_primaryType, &QRadioButton::toggled, this, &NodePage::followIdType);
  showDefaults();
}

void NodePage::setLang(const LanguageTable& lang) {
  m_enable->setText(q(lang[750]));
  findChild<QLabel*>(QStringLiteral("L_Node_Desc"))->setText(q(lang[751]));
  m_primaryType->setText(q(lang[752]));
  m_secondaryType->setText(q(lang[753]));
  m_nodeState->setText(q(lang[754]));
  m_identNum->setText(q(lang[755]));
  m_swapLabel->setText(q(lang[756]));
  m_bcd->setText(q(lang[757]));
  m_sendNke->setText(q(lang[758]));
  m_resetApp->setText(q(lang[759]));
  m_listLabel->setText(q(lang[760]));
  m_cutLabel->setText(q(lang[761]));
  m_framesLabel->setText(q(lang[762]));
}

void NodePage::followIdType() {
  m_primary->setEnabled(m_primaryType->isChecked());
  m_secondary->setEnabled(!m_primaryType->isChecked());
}

void NodePage::display(const TNodo& n) {
  m_enable->setChecked(n.Enable);
  m_desc->setText(q(n.Description));
  (n.Node_ID_Type == 1 ? m_secondaryType : m_primaryType)->setChecked(true);
  m_primary->setText(QString::number(n.Node_ID_Primary));
  m_secondary->setText(QString::number(n.Node_ID_Secondary));
  m_nodeState->setChecked(n.Node_State);
  m_identNum->setChecked(n.Ident_Num);
  setIndex(m_swap, n.Swap_Ident);
  m_bcd->setChecked(n.BCDtoINT_IN);
  m_sendNke->setChecked(n.Send_SNK);
  m_resetApp->setChecked(n.Reset_App);
  setIndex(m_listType, n.Var_List_Type);
  setIndex(m_cutAfter, n.Cut_After);
  followIdType();
}

void NodePage::showDefaults(long long primary) {
  TNodo n;
  n.Node_ID_Primary = primary;
  display(n);
  m_desc->clear();
}

void NodePage::apply(TNodo& n) const {
  n.Enable = m_enable->isChecked();
  n.Description = text(m_desc);
  n.Node_ID_Type = m_secondaryType->isChecked() ? 1 : 0;
  // Both addresses are kept; one that is not a number keeps the node's earlier value.
  n.Node_ID_Primary = addressValue(text(m_primary), n.Node_ID_Primary);
  n.Node_ID_Secondary = addressValue(text(m_secondary), n.Node_ID_Secondary);
  n.Node_State = m_nodeState->isChecked();
  n.Ident_Num = m_identNum->isChecked();
  n.Swap_Ident = std::max(0, m_swap->currentIndex());
  n.BCDtoINT_IN = m_bcd->isChecked();
  n.Send_SNK = m_sendNke->isChecked();
  n.Reset_App = m_resetApp->isChecked();
  n.Var_List_Type = std::max(0, m_listType->currentIndex());
  n.Cut_After = std::max(0, m_cutAfter->currentIndex());
}

NodeAddressInput NodePage::address() const {
  return {m_secondaryType->isChecked() ? 1 : 0, text(m_primary), text(m_secondary)};
}

// ---- variable page ------------------------------------------------------------------------------

VariablePage::VariablePage(Variant variant, QWidget* parent) : QWidget(parent), m_variant(variant) {
  setObjectName(QStringLiteral("TS_Variables"));
  auto* grid = new QGridLayout(this);
  m_enable = named<QCheckBox>(this, "CB_Enable_Var");
  m_desc = named<QLineEdit>(this, "E_Var_Desc");
  m_typeLabel = named<QLabel>(this, "L_Type_Data");
  m_type = named<QComboBox>(this, "CB_Type_Data");
  fill(m_type, typeOfDataList());
  m_asciiLabel = named<QLabel>(this, "L_VIF_ASCII");
  m_ascii = named<QLineEdit>(this, "E_VIF_ASCII");
  m_functionLabel = named<QLabel>(this, "L_Function_Field");
  m_function = named<QComboBox>(this, "CB_Function_Field");
  fill(m_function, functionFieldList());
  m_dimLabel = named<QLabel>(this, "L_Dimension");
  m_dim = named<QComboBox>(this, "CB_Dimension");
  fill(m_dim, dimensionList());
  m_lengthLabel = named<QLabel>(this, "L_Length");
  m_length = named<QLineEdit>(this, "E_Length");
  m_unitLabel = named<QLabel>(this, "L_Unit");
  m_unit = named<QComboBox>(this, "CB_Unit");
  for (int i = 0; i <= 10; ++i)
    m_unit->addItem(QString::number(i));
  m_scale = named<QCheckBox>(this, "CB_Scale");
  m_storageLabel = named<QLabel>(this, "L_Storage");
  m_storage = named<QLineEdit>(this, "E_Storage");
  m_tariffLabel = named<QLabel>(this, "L_Tariff");
  m_tariff = named<QLineEdit>(this, "E_Tariff");
  m_vifeLabel = named<QLabel>(this, "L_VIFE");
  m_vife = named<QComboBox>(this, "CB_VIFE");
  fill(m_vife, vifeList());
  widenPopup(m_type);
  widenPopup(m_vife);
  m_bcd = named<QCheckBox>(this, "CB_BCDtoINT");
  m_swap = named<QCheckBox>(this, "CB_SWAP");
  m_timePoint = named<QCheckBox>(this, "CB_TP_Mod_Regs");
  m_positionLabel = named<QLabel>(this, "L_Position");
  m_position = named<QLineEdit>(this, "E_Position");
  m_forceInt = named<QCheckBox>(this, "CB_ForceInteger32");
  m_postLabel = named<QLabel>(this, "L_Post_Operation");
  m_post = named<QComboBox>(this, "CB_Post_Operation");
  fill(m_post, postOperationList());
  m_convFloat = named<QCheckBox>(this, "CB_Conv_Float");
  m_add = named<QPushButton>(this, "Btn_Add_Var");
  m_add->setAutoDefault(false);

  int row = 0;
  grid->addWidget(m_enable, row++, 0, 1, 2);
  auto* descLabel = named<QLabel>(this, "L_Var_Desc");
  descLabel->setBuddy(m_desc);
  grid->addWidget(descLabel, row, 0);
  grid->addWidget(m_desc, row++, 1);
  const std::pair<QWidget*, QWidget*> rows[] = {
      {m_typeLabel, m_type},         {m_asciiLabel, m_ascii},   {m_functionLabel, m_function},
      {m_dimLabel, m_dim},           {m_lengthLabel, m_length}, {m_unitLabel, m_unit},
      {m_storageLabel, m_storage},   {m_tariffLabel, m_tariff}, {m_vifeLabel, m_vife},
      {m_positionLabel, m_position}, {m_postLabel, m_post}};
  for (const auto& [label, field] : rows) {
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row++, 1);
  }
  for (QCheckBox* box : {m_scale, m_bcd, m_swap, m_timePoint, m_forceInt, m_convFloat})
    grid->addWidget(box, row++, 0, 1, 2);
  grid->addWidget(m_add, row++, 1);
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  connect(m_type, &QComboBox::currentIndexChanged, this, &VariablePage::followType);
  connect(m_dim, &QComboBox::currentIndexChanged, this, &VariablePage::followType);
  m_convFloat->setText(QString::fromLatin1(msg::kConvertToFloat));
  m_postLabel->setText(QString::fromLatin1(msg::kPostOperation));
  showDefaults();
  setKind(0, 1);
}

void VariablePage::setLang(const LanguageTable& lang) {
  m_enable->setText(q(lang[765]));
  findChild<QLabel*>(QStringLiteral("L_Var_Desc"))->setText(q(lang[766]));
  m_typeLabel->setText(q(lang[767]));
  m_asciiLabel->setText(q(lang[768]));
  m_functionLabel->setText(q(lang[769]));
  m_dimLabel->setText(q(lang[770]));
  m_lengthLabel->setText(q(lang[771]));
  m_unitLabel->setText(q(lang[772]));
  m_scale->setText(q(lang[773]));
  m_storageLabel->setText(q(lang[774]));
  m_tariffLabel->setText(q(lang[775]));
  m_vifeLabel->setText(q(lang[776]));
  m_bcd->setText(q(lang[777]));
  m_swap->setText(q(lang[778]));
  m_timePoint->setText(q(lang[779]));
  m_positionLabel->setText(q(lang[780]));
  m_forceInt->setText(q(lang[971]));
}

void VariablePage::followType() {
  m_ascii->setEnabled(m_type->currentIndex() == kTypeVifAscii);
  m_length->setEnabled(m_dim->currentIndex() == kDimVariable);
}

void VariablePage::setKind(int listType, int mapType) {
  m_listType = listType;
  m_mapType = mapType;
  const bool byPosition = listType == 1;
  for (QWidget* w : {static_cast<QWidget*>(m_typeLabel), static_cast<QWidget*>(m_type),
                     static_cast<QWidget*>(m_asciiLabel), static_cast<QWidget*>(m_ascii),
                     static_cast<QWidget*>(m_functionLabel), static_cast<QWidget*>(m_function),
                     static_cast<QWidget*>(m_unitLabel), static_cast<QWidget*>(m_unit),
                     static_cast<QWidget*>(m_storageLabel), static_cast<QWidget*>(m_storage),
                     static_cast<QWidget*>(m_tariffLabel), static_cast<QWidget*>(m_tariff),
                     static_cast<QWidget*>(m_vifeLabel), static_cast<QWidget*>(m_vife)})
    w->setVisible(!byPosition);
  for (QWidget* w : {static_cast<QWidget*>(m_positionLabel), static_cast<QWidget*>(m_position),
                     static_cast<QWidget*>(m_postLabel), static_cast<QWidget*>(m_post)})
    w->setVisible(byPosition);
  const bool conversions = mapType == 1;
  for (QCheckBox* box : {m_scale, m_bcd, m_swap, m_timePoint, m_forceInt})
    box->setVisible(conversions);
  if (m_variant == 21 && !byPosition) m_scale->setVisible(false);
  m_convFloat->setVisible(m_variant == 21 && conversions);
  followType();
}

void VariablePage::display(const TVariabile& v) {
  m_enable->setChecked(v.Enable);
  m_desc->setText(q(v.Description));
  setIndex(m_type, v.Type_Of_Data);
  m_ascii->setText(q(v.VIF_ASCII));
  setIndex(m_function, v.Function_Field);
  setIndex(m_dim, v.Dimension);
  m_length->setText(QString::number(v.Length));
  setIndex(m_unit, v.Unita);
  m_scale->setChecked(v.Scale);
  m_storage->setText(QString::number(v.Storage_Number));
  m_tariff->setText(QString::number(v.Tariff));
  setIndex(m_vife, v.VIFE);
  m_bcd->setChecked(v.BCDtoINT);
  m_swap->setChecked(v.SWAP == 1);
  m_timePoint->setChecked(v.TP_Mod_Regs);
  m_position->setText(QString::number(v.Position));
  m_forceInt->setChecked(v.ForceInteger32);
  setIndex(m_post, v.Post_Operation);
  m_convFloat->setChecked(v.Conv_Float);
  followType();
}

void VariablePage::showDefaults() { display(TVariabile{}); }

void VariablePage::apply(TVariabile& v) const {
  v.Enable = m_enable->isChecked();
  v.Description = text(m_desc);
  // An index the lists do not hold (from a file) stays as it was.
  if (m_type->currentIndex() >= 0) v.Type_Of_Data = m_type->currentIndex();
  v.VIF_ASCII = text(m_ascii);
  if (m_function->currentIndex() >= 0) v.Function_Field = m_function->currentIndex();
  if (m_dim->currentIndex() >= 0) v.Dimension = m_dim->currentIndex();
  if (v.Dimension == kDimVariable) v.Length = static_cast<int>(addressValue(text(m_length), 0));
  if (m_unit->currentIndex() >= 0) v.Unita = m_unit->currentIndex();
  v.Scale = m_scale->isChecked();
  v.Storage_Number = addressValue(text(m_storage), 0);
  v.Tariff = addressValue(text(m_tariff), 0);
  if (m_vife->currentIndex() >= 0) v.VIFE = m_vife->currentIndex();
  v.BCDtoINT = m_bcd->isChecked();
  v.SWAP = m_swap->isChecked() ? 1 : 0;
  v.TP_Mod_Regs = m_timePoint->isChecked();
  v.Position = static_cast<int>(addressValue(text(m_position), 1));
  v.ForceInteger32 = m_forceInt->isChecked();
  if (m_post->currentIndex() >= 0) v.Post_Operation = m_post->currentIndex();
  v.Conv_Float = m_convFloat->isChecked();
}

VariableInput VariablePage::input() const {
  return {text(m_storage), text(m_tariff), m_dim->currentIndex(), text(m_length), text(m_position)};
}

} // namespace tess
