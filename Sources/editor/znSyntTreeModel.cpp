#include "editor/znSyntTree.h"
#include "platform/gui/znGraphics.h"
#include "syntax/znSyntAnal.h"
#include <algorithm>

namespace zn {

int TSyntTreeData::Level(int node) const
{
  int level = 0;
  for (int p = Nodes[size_t(node)].Parent; p >= 0; p = Nodes[size_t(p)].Parent)
    ++level;
  return level;
}

TSyntTreeModel::TSyntTreeModel(QObject* parent) : QAbstractItemModel(parent), FData(std::make_unique<TSyntTreeData>())
{
}

TSyntTreeModel::~TSyntTreeModel() = default;

std::unique_ptr<TSyntTreeData> TSyntTreeModel::Install(std::unique_ptr<TSyntTreeData> data)
{
  Q_ASSERT(data);
  beginResetModel();
  std::swap(FData, data);
  endResetModel();
  return data;
}

void TSyntTreeData::SortByText()
{
  TSyntTreeData& d = *this;
  auto less = [&d](int a, int b) {
    return d.Nodes[size_t(a)].Text.compare(d.Nodes[size_t(b)].Text, Qt::CaseInsensitive) < 0;
  };
  auto sortList = [&](std::vector<int>& list) {
    std::stable_sort(list.begin(), list.end(), less);
    for (size_t row = 0; row < list.size(); ++row)
      d.Nodes[size_t(list[row])].Row = int(row);
  };
  sortList(d.Top);
  for (TSyntTreeNode& node : d.Nodes)
    if (node.Children.size() > 1)
      sortList(node.Children);
}

void TSyntTreeModel::SortByText()
{
  beginResetModel();
  FData->SortByText();
  endResetModel();
}

void TSyntTreeModel::SetImages(const QList<QIcon>& images)
{
  FImages = images;
  if (!FData->Nodes.empty())
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

QModelIndex TSyntTreeModel::IndexOf(int node) const
{
  if (node < 0 || node >= NodeCount())
    return {};
  return createIndex(FData->Nodes[size_t(node)].Row, 0, quintptr(node));
}

const TSyntTreeNode* TSyntTreeModel::Node(const QModelIndex& index) const
{
  const int node = NodeOf(index);
  return node >= 0 && node < NodeCount() ? &FData->Nodes[size_t(node)] : nullptr;
}

QModelIndex TSyntTreeModel::index(int row, int column, const QModelIndex& parent) const
{
  if (column != 0 || row < 0)
    return {};
  const std::vector<int>& list = FData->ChildrenOf(NodeOf(parent));
  if (row >= int(list.size()))
    return {};
  return createIndex(row, 0, quintptr(list[size_t(row)]));
}

QModelIndex TSyntTreeModel::parent(const QModelIndex& child) const
{
  const TSyntTreeNode* node = Node(child);
  return node ? IndexOf(node->Parent) : QModelIndex();
}

int TSyntTreeModel::rowCount(const QModelIndex& parent) const
{
  if (parent.column() > 0)
    return 0;
  return int(FData->ChildrenOf(NodeOf(parent)).size());
}

int TSyntTreeModel::columnCount(const QModelIndex&) const { return 1; }

namespace {

// The font a node is drawn in: a style with its own font gives all of it,
// one with font attributes only its bold, italic, underline and strike-out.
QVariant StyleFont(const TSyntaxFormat& style)
{
  if (style.FormatType() == ftCustomFont)
    return FontToQFont(style.Font());
  if (style.FormatType() != ftFontAttr)
    return {};
  QFont font;
  const TFontStyles s = style.Font().Style();
  font.setBold(s.testFlag(fsBold));
  font.setItalic(s.testFlag(fsItalic));
  font.setUnderline(s.testFlag(fsUnderline));
  font.setStrikeOut(s.testFlag(fsStrikeOut));
  return font;
}

QVariant StyleColor(TColor color)
{
  const QColor c = ColorToQColor(color);
  return c.isValid() ? QVariant(c) : QVariant();
}

} // namespace

QVariant TSyntTreeModel::data(const QModelIndex& index, int role) const
{
  const TSyntTreeNode* node = Node(index);
  if (!node)
    return {};
  const TSyntaxFormat* style =
    node->Range && node->Range->Style >= 0 ? FData->Styles[size_t(node->Range->Style)].get() : nullptr;
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    return node->Text;
  case Qt::DecorationRole:
    return node->Image >= 0 && node->Image < FImages.size() ? QVariant(FImages[node->Image]) : QVariant();
  case SelectedImageRole:
    return node->SelectedImage >= 0 && node->SelectedImage < FImages.size() ? QVariant(FImages[node->SelectedImage])
                                                                             : QVariant();
  case Qt::FontRole:
    return style ? StyleFont(*style) : QVariant();
  case Qt::ForegroundRole:
    return style && style->FormatType() != ftBackGround ? StyleColor(style->Font().Color()) : QVariant();
  case Qt::BackgroundRole:
    return style ? StyleColor(style->BgColor()) : QVariant();
  default:
    return {};
  }
}

Qt::ItemFlags TSyntTreeModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

} // namespace zn
