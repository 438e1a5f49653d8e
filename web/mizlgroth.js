var params = new URLSearchParams(location.search);
var profile = params.get('profile') || 'hd';
var sizes = {hd: [1900, 980], wqhd: [2500, 1300]};
window.mizl = {state: 'loading', profile: profile, frames: 0, scale: 1};
var canvas = document.getElementById('screen');
canvas.width = sizes[profile][0];
canvas.height = sizes[profile][1];
var Module = {
    canvas: canvas,
    onFramePresented: function () { window.mizl.frames++; },
    onProgramRunning: function () { window.mizl.state = 'running'; },
    onProgramEnded: function () { window.mizl.state = 'ended'; }
};
var script = document.createElement('script');
script.src = 'mizlgroth_' + profile + '.js';
document.body.appendChild(script);
