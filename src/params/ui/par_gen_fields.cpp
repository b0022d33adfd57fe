#include "params/ui/par_gen_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "params/par_gen_descriptors.h"
#include "params/par_gen_lists.h"

namespace tess {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

bool isMasked(const std::string& key) {
  return key == "SNMP_VER3_AUTHORITY" || key == "SNMP_VER3_PRIVACY";
}

QString fieldName(const ParamDescriptor& d, const std::string& key) {
  const bool edit = d.list == ParamList::None && d.encoding != Encoding::Flag;
  return qs((edit ? "E_" : "CB_") + key);
}

} // namespace

ParGenFields::ParGenFields(Variant variant, QWidget* form) : QObject(form), m_variant(variant) {
  for (const GroupSpec* g : groupsFor(variant))
    buildGroup(*g, form);
}

void ParGenFields::buildGroup(const GroupSpec& spec, QWidget* form) {
  GroupWidgets g;
  g.spec = &spec;
  g.box = new QGroupBox(form);
  g.box->setObjectName(spec.objectName);
  g.box->hide();
  const QString suffix = QString::fromLatin1(spec.objectName).mid(3);
  g.collapse = new QToolButton(g.box);
  g.collapse->setObjectName(QStringLiteral("Btn_Collapse_") + suffix);
  g.collapse->setText(QStringLiteral("-"));
  g.collapse->setArrowType(Qt::UpArrow);
  g.expand = new QToolButton(g.box);
  g.expand->setObjectName(QStringLiteral("Btn_Expand_") + suffix);
  g.expand->setText(QStringLiteral("+"));
  g.expand->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {g.collapse, g.expand}) {
    // An ordinary tool button with an arrow, not a bare glyph; 16 x 16 at least.
    b->setGeometry(278, 2, 16, 16);
    b->setMinimumSize(16, 16);
    b->setFocusPolicy(Qt::StrongFocus);
  }
  g.expand->hide();

  for (const RowSpec* row : rowsFor(m_variant, spec.objectName)) {
    RowWidgets r;
    r.spec = row;
    size_t first = 0;
    if (row->kind == RowKind::WorkingMode) {
      r.head = buildWorkingMode(*row, g.box);
      first = row->keys.size();
    } else {
      const ParamDescriptor* d = findDescriptor(m_variant, row->keys.front());
      if (d && d->encoding == Encoding::Flag) {
        // The row is headed by its check box, which carries the caption.
        r.head = buildField(row->keys.front(), g.box);
        first = 1;
      } else {
        auto* label = new QLabel(g.box);
        label->setWordWrap(row->kind != RowKind::TwoLines);
        label->setObjectName(qs(std::string("L_") + row->keys.front()));
        r.head = label;
      }
    }
    for (size_t i = first; i < row->keys.size(); ++i)
      if (findDescriptor(m_variant, row->keys[i]))
        r.fields.push_back(buildField(row->keys[i], g.box));
    g.rows.push_back(std::move(r));
  }
  m_groups.push_back(std::move(g));
}

QWidget* ParGenFields::buildField(const std::string& key, QWidget* parent) {
  const ParamDescriptor* d = findDescriptor(m_variant, key);
  QWidget* w = nullptr;
  if (d->encoding == Encoding::Flag) {
    w = new QCheckBox(parent);
  } else if (d->list != ParamList::None) {
    auto* combo = new QComboBox(parent);
    combo->setEnabled(d->encoding != Encoding::Fixed);
    w = combo;
  } else {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(d->encoding == Encoding::Fixed);
    if (d->maxLength > 0) edit->setMaxLength(d->maxLength);
    if (isMasked(key)) edit->setEchoMode(QLineEdit::Password);
    if (key == "PROFINET_WHEN_NODE_IS_NOT_PRESENT")
      edit->setValidator(
          new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    w = edit;
  }
  w->setObjectName(fieldName(*d, key));
  m_widgets[key] = w;
  connectField(key, w);
  return w;
}

QWidget* ParGenFields::buildWorkingMode(const RowSpec& row, QWidget* parent) {
  auto* box = new QGroupBox(parent);
  box->setObjectName(QStringLiteral("GB_Working_Mode_MBus"));
  auto* normal = new QRadioButton(box);
  normal->setObjectName(QStringLiteral("RB_WM_Normal_Mbus"));
  normal->setGeometry(10, 22, 110, 21);
  auto* single = new QRadioButton(box);
  single->setObjectName(QStringLiteral("RB_WM_Single_Slave_Mbus"));
  single->setGeometry(125, 22, 132, 21);
  const std::string key = row.keys.front();
  m_widgets[key] = single;
  connect(single, &QRadioButton::toggled, this, [this, key] {
    if (!m_loading) emit changed(key);
  });
  return box;
}

void ParGenFields::connectField(const std::string& key, QWidget* w) {
  const auto notify = [this, key] {
    if (!m_loading) emit changed(key);
  };
  if (auto* c = qobject_cast<QCheckBox*>(w))
    connect(c, &QCheckBox::toggled, this, notify);
  else if (auto* c = qobject_cast<QComboBox*>(w))
    connect(c, &QComboBox::currentIndexChanged, this, notify);
  else if (auto* e = qobject_cast<QLineEdit*>(w))
    connect(e, &QLineEdit::textChanged, this, notify);
}

QWidget* ParGenFields::widget(const std::string& key) const {
  const auto it = m_widgets.find(key);
  return it == m_widgets.end() ? nullptr : it->second;
}

QLineEdit* ParGenFields::edit(const std::string& key) const {
  return qobject_cast<QLineEdit*>(widget(key));
}

QCheckBox* ParGenFields::checkBox(const std::string& key) const {
  return qobject_cast<QCheckBox*>(widget(key));
}

void ParGenFields::setText(const std::string& key, const QString& text) {
  QLineEdit* e = edit(key);
  if (!e) return;
  // The field's limit applies to typing; it never cuts a longer text read from the file.
  const ParamDescriptor* d = findDescriptor(m_variant, key);
  const int limit = d && d->maxLength > 0 ? d->maxLength : 32767;
  e->setMaxLength(std::max(limit, static_cast<int>(text.size())));
  e->setText(text);
}

void ParGenFields::setValues(const ParGenValues& values) {
  m_loading = true;
  for (const auto& [key, w] : m_widgets) {
    const std::string& v = values.get(key);
    if (auto* c = qobject_cast<QCheckBox*>(w))
      c->setChecked(v == "1");
    else if (auto* c = qobject_cast<QComboBox*>(w))
      c->setCurrentIndex(values.index(key));
    else if (auto* r = qobject_cast<QRadioButton*>(w)) {
      r->setChecked(v == "1");
      if (v != "1")
        if (auto* normal =
                r->parentWidget()->findChild<QRadioButton*>(QStringLiteral("RB_WM_Normal_Mbus")))
          normal->setChecked(true);
    } else {
      setText(key, qs(v));
    }
  }
  m_loading = false;
}

ParGenValues ParGenFields::values(const ParGenValues& base) const {
  ParGenValues out = base;
  for (const auto& [key, w] : m_widgets) {
    if (auto* c = qobject_cast<QCheckBox*>(w))
      out.set(key, c->isChecked() ? "1" : "0");
    else if (auto* c = qobject_cast<QComboBox*>(w))
      out.set(key, std::to_string(c->currentIndex()));
    else if (auto* r = qobject_cast<QRadioButton*>(w))
      out.set(key, r->isChecked() ? "1" : "0");
    else if (auto* e = qobject_cast<QLineEdit*>(w))
      out.set(key, e->text().toStdString());
  }
  return out;
}

void ParGenFields::setLang(const LanguageTable& lang) {
  m_loading = true;
  const auto caption = [&](int entry, const char* fixed) {
    return entry >= 0 ? qs(lang[entry]) : QString::fromUtf8(fixed);
  };
  for (GroupWidgets& g : m_groups) {
    g.box->setTitle(qs(lang[groupCaption(*g.spec, m_variant)]));
    g.collapse->setToolTip(qs(lang[978]));
    g.expand->setToolTip(qs(lang[979]));
    // Screen readers name the controls by their tool tips' texts.
    g.collapse->setAccessibleName(qs(lang[978]));
    g.expand->setAccessibleName(qs(lang[979]));
    for (RowWidgets& r : g.rows) {
      QString text = caption(rowCaption(*r.spec, m_variant), r.spec->fixedCaption);
      if (r.spec->caption2 >= 0) text += QLatin1Char('\n') + qs(lang[r.spec->caption2]);
      if (auto* l = qobject_cast<QLabel*>(r.head))
        l->setText(text);
      else if (auto* c = qobject_cast<QCheckBox*>(r.head)) {
        c->setText(text);
        c->setToolTip(text); // long captions may not fit the column
      } else if (auto* box = qobject_cast<QGroupBox*>(r.head)) {
        box->setTitle(text);
        box->findChild<QRadioButton*>(QStringLiteral("RB_WM_Normal_Mbus"))->setText(qs(lang[95]));
        box->findChild<QRadioButton*>(QStringLiteral("RB_WM_Single_Slave_Mbus"))
            ->setText(qs(lang[96]));
      }
    }
  }
  for (const auto& [key, w] : m_widgets) {
    const ParamDescriptor* d = findDescriptor(m_variant, key);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      const int current = combo->currentIndex();
      combo->clear();
      for (const std::string& item : listItems(d->list, lang))
        combo->addItem(qs(item));
      combo->setCurrentIndex(current);
    } else if (key == "SNMP_VER3_PRIVACY_HEX") {
      static_cast<QCheckBox*>(w)->setText(qs(lang[1800]));
    }
  }
  m_loading = false;
}

} // namespace tess
