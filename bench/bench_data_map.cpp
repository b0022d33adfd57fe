// The data-array map at the largest arrays: 1440 bytes each way from 30 receive and 30 transmit
// PDOs of 8 bytes plus SDO entries, built from a loaded configuration, and the view drawing both
// areas (the target: under 50 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "datamap/data_map.h"
#include "datamap/ui/data_map_view.h"

namespace {

using namespace tess;

std::string pdoRows(int base) {
  std::string rows;
  for (int i = 0; i < 30; ++i) {
    rows += "<row COB-ID=\"" + std::to_string(0x200 + i) + "\" Dimension=\"8\"";
    for (int k = 1; k <= 8; ++k)
      rows +=
          " Address_B" + std::to_string(k) + "=\"" + std::to_string(base + i * 8 + k - 1) + "\"";
    rows += " TimeOut=\"0\" Send_Time=\"0\"/>";
  }
  return rows;
}

std::string sdoRows() {
  std::string rows;
  // 500 four-byte entries cover bytes 240 to 1439 and beyond: the array is full.
  for (int i = 0; i < 500; ++i) {
    const int at = 240 + i * 4;
    rows += "<row Index=\"" + std::to_string(0x2000 + i) + "\" SubIndex=\"0\" NByte=\"4\"";
    for (int k = 1; k <= 4; ++k)
      rows += " Address_B" + std::to_string(k) + "=\"" + std::to_string((at + k - 1) % 1440) + "\"";
    rows += "/>";
  }
  return rows;
}

Configuration largest() {
  return configurationFromFiles(
      8, "bench",
      {{ProjectFile::ParGen,
        "<Par_Gen><PROFINET_NB_IN>1440</PROFINET_NB_IN><PROFINET_NB_OUT>1440</PROFINET_NB_OUT>"
        "</Par_Gen>"},
       {ProjectFile::Pdo, "<EtherNetIP_to_SDO_CANopen><Receive_PDO>" + pdoRows(0) +
                              "</Receive_PDO><Transmit_PDO>" + pdoRows(0) +
                              "</Transmit_PDO></EtherNetIP_to_SDO_CANopen>"},
       {ProjectFile::SdoServer, "<EtherNetIP_to_SDO_CANopen><SDO_Read>" + sdoRows() +
                                    "</SDO_Read><SDO_Write>" + sdoRows() +
                                    "</SDO_Write></EtherNetIP_to_SDO_CANopen>"}});
}

void BM_BuildMap(benchmark::State& state) {
  const Configuration config = largest();
  for (auto _ : state) {
    DataMap map = buildDataMap(config);
    if (map.input.size != 1440 || map.input.gaps.size() != 0)
      state.SkipWithError("the arrays are not full");
    benchmark::DoNotOptimize(map);
  }
}
BENCHMARK(BM_BuildMap)->Unit(benchmark::kMillisecond);

// Both views drawn whole, as the dialog's first showing does.
void BM_DrawBothArrays(benchmark::State& state) {
  const DataMap map = buildDataMap(largest());
  DataMapView input, output;
  input.setArea(&map.input);
  output.setArea(&map.output);
  QImage image(input.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    for (DataMapView* view : {&input, &output}) {
      QPainter p(&image);
      view->render(&p);
    }
  }
  state.counters["cells"] = static_cast<double>(input.cells().size() + output.cells().size());
}
BENCHMARK(BM_DrawBothArrays)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
