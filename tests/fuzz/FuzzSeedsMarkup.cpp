// FuzzSeedsMarkup: the seeds of the markup walker's target, written by the tests' own markup writer.
#include "FuzzSeeds.h"

#include "../Engine/Controls/CtlMarkupWriter.h"

static void MarkupSeed (const char * name, const CCtlMarkupWriter & writer) {
    WriteSeed("CtlMarkupFuzz", name, writer.Bytes().data(), writer.Bytes().size());
}

void MarkupSeeds () {
    MarkupSeed("styles", CCtlMarkupWriter(100, 50, 0, 1)
                             .Text(L"plain <b>bold <u>under</u></b><br><c=@Quest>quest</c> <c=#32F00d>hex</c>"
                                   L"<brx><font=$Header1>big</font><p><s>struck</s> <c=0xFF102030>x</c><c=12,5>y"));
    MarkupSeed("anchors", CCtlMarkupWriter(40, 40, 1, 2)
                              .Text(L"see <a=7 color=#102030 hoverColor=@Label text=stored words>a long link "
                                    L"that wraps</a> and <a=8><img=0 size=(8,8)></a><quote=4><b>x<quote>rest"));
    MarkupSeed("images", CCtlMarkupWriter(60, 60, 2, 1)
                             .Text(L"<img=1 size=(20,30) halign=right textFlow=0>beside the image on the right"
                                   L"<img fileId=1337 size=(10,10) artSize=(64,64) viewPos=(0, 32) viewSize=(32,32) "
                                   L"halign=center consumeV=1>below<img=0 size=(5,5) halign=left>text"));
    MarkupSeed("lists", CCtlMarkupWriter(80, 80, 0, 1)
                            .Text(L"<li>one</li><li size=(4,4)>two<indent><li>nested</li></indent></li>after"));
    MarkupSeed("faults", CCtlMarkupWriter(50, 20, 0, 3)
                             .Text(L"<bold>x<c=#zz>y<img=3 size=(1)>z<a halign=up size=(1;2) =1 =2>w</a>"
                                   L"<c=99999999999999999999>v<a text=unended"));
}
