// The page's side of screen.cpp, put ahead of the program's own script (--pre-js): the
// window's pixels onto the canvas.
//
// Plain functions over the objects they are given, so that Node runs them with a fake canvas
// (tests/web/screen_test.mjs).

// What shows the pixels at `pixels` in `memory` (an ArrayBuffer) on `canvas`: an ImageData that
// stands on the memory itself, so that showing a frame copies it once, into the canvas. Each
// pixel's bytes in memory are red, green, blue and alpha. `screen` is the last one made, kept
// while the pixels and the memory stay where they are. ImageDataType is the browser's
// ImageData.
function mizlScreenFor(screen, canvas, memory, pixels, width, height, ImageDataType) {
    if (screen && screen.pixels === pixels && screen.memory === memory &&
        screen.width === width && screen.height === height) {
        return screen;
    }
    var view = new Uint8ClampedArray(memory, pixels, width * height * 4);
    return {
        pixels: pixels,
        memory: memory,
        width: width,
        height: height,
        context: canvas.getContext('2d'),
        image: new ImageDataType(view, width, height)
    };
}

// The whole window onto the canvas, as the memory holds it now.
function mizlPutScreen(screen) {
    screen.context.putImageData(screen.image, 0, 0);
}
