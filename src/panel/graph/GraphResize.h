#pragma once
// Implemented by the one-page sample editor (an editor page), which sets itself as its graph's resize
// listener; the graph calls it after re-applying its view following a plot resize.

class IGraphResize {
public:
    virtual ~IGraphResize() = default;
    virtual void OnGraphResize() = 0;
};
